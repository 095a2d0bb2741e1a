#pragma once
// Recursive filters made of second-order sections, designed from analogue
// prototypes by the bilinear transform.

namespace zorv {

enum FilterFamily { FILTER_BESSEL = 0, FILTER_BUTTERWORTH = 1, FILTER_CHEBYSHEV = 2 };
enum FilterKind { FILTER_HIGHPASS = 1 };

// One low-pass prototype section 1 / (1 + a s + b s^2).
struct PrototypeSection {
    double a;
    double b;
};

// The sections of a family's row for an order (2, 4, 6 or 8; any other order
// gives the order-2 row). Returns the number of sections, 0 for an unknown family.
int PrototypeRow(int family, int order, const PrototypeSection** sections);

class CBiquad {
public:
    CBiquad() = default;

    // Low-pass section from the family's order-2 row; the state is kept.
    void DesignLowPass(double fs, double fc, int family);
    double ProcessSample(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double b0 = 0, b1 = 0, b2 = 0;
    double a1 = 0, a2 = 0; // with the sign that the recursion adds
    double x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;
};

// A chain of sections that share one delay ring.
class CFilterCascade {
public:
    explicit CFilterCascade(int nCapacity);
    ~CFilterCascade();
    CFilterCascade(const CFilterCascade&) = delete;
    CFilterCascade& operator=(const CFilterCascade&) = delete;

    // kind FILTER_HIGHPASS appends the high-pass sections of the family's row;
    // sections beyond the capacity are dropped.
    void Design(int kind, int family, int order, double fs, double fc);
    double Process(double x)
    {
        const int h = m_nHead;
        double in = x;
        for (int k = 0; k < m_nSections; ++k) {
            const double* c = m_pCoef + 5 * k;
            const double xm1 = m_pRing[(h + 2 * k) & m_nMask];
            const double xm2 = m_pRing[(h + 2 * k + 1) & m_nMask];
            const double ym1 = m_pRing[(h + 2 * k + 2) & m_nMask];
            const double ym2 = m_pRing[(h + 2 * k + 3) & m_nMask];
            const double y = c[0] * in + c[1] * xm1 + c[2] * xm2 + c[3] * ym1 + c[4] * ym2;
            m_pRing[(h + 2 * k + 1) & m_nMask] = y;
            in = y;
        }
        m_nHead = (h - 1) & m_nMask;
        m_pRing[m_nHead] = x;
        return in;
    }
    // Clears the delay values of the input and of every section in use.
    void Reset();

    int GetSectionCount() const { return m_nSections; }
    int GetCapacity() const { return m_nCapacity; }
    // Coefficients b0, b1, b2, a1, a2 of section k.
    const double* GetCoefficients(int k) const { return m_pCoef + 5 * k; }

private:
    void AppendHighPass(const PrototypeSection& p, double fs, double fc);

    int m_nSections = 0;
    int m_nCapacity;
    double* m_pCoef;
    double* m_pRing;
    int m_nHead = 0;
    int m_nMask;
};

} // namespace zorv
