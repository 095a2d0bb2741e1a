/*
 * Looks up tabulated low-pass prototype sections by family and order and turns them into digital
 * second-order sections by the bilinear transform, prewarped through tan(pi fc / fs). CBiquad
 * designs one low-pass section from a family's order-2 row. CFilterCascade appends one high-pass
 * section per row entry into a flat coefficient array of five numbers per section. Its delay
 * values live in one power-of-two ring indexed with a mask.
 */
#include "lib/filters.h"

#include <cmath>
#include <cstring>

namespace zorv {
namespace {

// Rows of order 2, 4, 6 and 8 per family, sections in the order they are appended.
const PrototypeSection kBessel2[] = {{1.3617, 0.6180}};
const PrototypeSection kBessel4[] = {{1.3397, 0.4889}, {0.7743, 0.3890}};
const PrototypeSection kBessel6[] = {{1.2217, 0.3887}, {0.9686, 0.3505}, {0.5131, 0.2756}};
const PrototypeSection kBessel8[] = {{1.1112, 0.3162}, {0.9754, 0.2979}, {0.7202, 0.2621}, {0.3728, 0.2087}};
const PrototypeSection kButter2[] = {{1.4142, 1.0}};
const PrototypeSection kButter4[] = {{1.8478, 1.0}, {0.7654, 1.0}};
const PrototypeSection kButter6[] = {{1.9319, 1.0}, {1.4142, 1.0}, {0.5176, 1.0}};
const PrototypeSection kButter8[] = {{1.9616, 1.0}, {1.6629, 1.0}, {1.1111, 1.0}, {0.3902, 1.0}};
const PrototypeSection kCheby2[] = {{1.3614, 1.3827}};
const PrototypeSection kCheby4[] = {{2.6282, 3.4341}, {0.3648, 1.1509}};
const PrototypeSection kCheby6[] = {{3.8645, 6.9797}, {0.7528, 1.8573}, {0.1589, 1.0711}};
const PrototypeSection kCheby8[] = {{5.1117, 11.9607}, {1.0639, 2.9365}, {0.3439, 1.4206}, {0.0885, 1.0407}};

struct Row {
    const PrototypeSection* sections;
    int count;
};

// Indexed [family][column], with columns 0 to 3 for orders 2, 4, 6 and 8.
const Row kRows[3][4] = {
    {{kBessel2, 1}, {kBessel4, 2}, {kBessel6, 3}, {kBessel8, 4}},
    {{kButter2, 1}, {kButter4, 2}, {kButter6, 3}, {kButter8, 4}},
    {{kCheby2, 1}, {kCheby4, 2}, {kCheby6, 3}, {kCheby8, 4}},
};

const double kPi = 3.14159265358979323846;

// Returns the smallest power of two above 2n+2, so masking with m-1 wraps indices: capacity 3
// needs more than 8 slots and gets 16, and capacity 0 gets 4.
int RingSizeFor(int nCapacity)
{
    int m = 1;
    while (m <= 2 * nCapacity + 2)
        m <<= 1;
    return m;
}

} // namespace

int PrototypeRow(int family, int order, const PrototypeSection** sections)
{
    *sections = nullptr;
    if (family < 0 || family > 2)
        return 0;
    // Any order other than 4, 6 or 8 falls to column 0.
    int col = 0;
    if (order == 4)
        col = 1;
    else if (order == 6)
        col = 2;
    else if (order == 8)
        col = 3;
    *sections = kRows[family][col].sections;
    return kRows[family][col].count;
}

void CBiquad::DesignLowPass(double fs, double fc, int family)
{
    const PrototypeSection* row = nullptr;
    if (PrototypeRow(family, 2, &row) == 0)
        return;
    const double a = row[0].a, b = row[0].b;
    // c = cot(pi fc / fs) is the prewarped bilinear constant for a low-pass with cutoff fc; for
    // example, fs = 4 fc gives c = 1.
    const double c = 1.0 / std::tan(kPi * fc / fs);
    const double d = 1.0 + a * c + b * c * c;
    b0 = b2 = 1.0 / d;
    b1 = 2.0 / d;
    // a1 and a2 carry the sign that ProcessSample adds.
    a1 = -2.0 * (1.0 - b * c * c) / d;
    a2 = (a * c - 1.0 - b * c * c) / d;
}

CFilterCascade::CFilterCascade(int nCapacity)
    : m_nCapacity(nCapacity < 0 ? 0 : nCapacity)
{
    const int m = RingSizeFor(m_nCapacity);
    m_nMask = m - 1;
    // At least one section's worth of coefficients is allocated, so capacity 0 still has an array.
    m_pCoef = new double[5 * (m_nCapacity > 0 ? m_nCapacity : 1)]();
    m_pRing = new double[m]();
}

CFilterCascade::~CFilterCascade()
{
    delete[] m_pCoef;
    delete[] m_pRing;
}

void CFilterCascade::AppendHighPass(const PrototypeSection& p, double fs, double fc)
{
    // A section beyond capacity is dropped without notice.
    if (m_nSections >= m_nCapacity)
        return;
    // For the high-pass, t = tan(pi fc / fs) takes the low-pass's place of c, and the numerator
    // gets a -2 middle term.
    const double t = std::tan(kPi * fc / fs);
    const double d = 1.0 + p.a * t + p.b * t * t;
    double* c = m_pCoef + 5 * m_nSections;
    c[0] = c[2] = 1.0 / d;
    c[1] = -2.0 / d;
    c[3] = 2.0 * (1.0 - p.b * t * t) / d;
    c[4] = (p.a * t - 1.0 - p.b * t * t) / d;
    ++m_nSections;
}

void CFilterCascade::Design(int kind, int family, int order, double fs, double fc)
{
    // Any kind other than FILTER_HIGHPASS leaves the cascade unchanged.
    if (kind != FILTER_HIGHPASS)
        return;
    const PrototypeSection* row = nullptr;
    const int available = PrototypeRow(family, order, &row);
    // Only the sections that the row holds: an odd or unknown order never reads past it.
    int wanted = (order + 1) / 2;
    // For example, order 8 wants 4 and its row holds 4. Order 3 wants 2, but it falls back to the
    // order-2 row, which holds 1.
    if (wanted > available)
        wanted = available;
    // Sections are appended after any already present, so a second Design extends the cascade.
    for (int i = 0; i < wanted; ++i)
        AppendHighPass(row[i], fs, fc);
}

void CFilterCascade::Reset()
{
    // Clears the 2 × (sections + 1) slots from the head that Process reads and writes; for
    // example, 3 sections clear 8 slots.
    const int n = 2 * (m_nSections + 1);
    for (int i = 0; i < n; ++i)
        m_pRing[(m_nHead + i) & m_nMask] = 0.0;
}

} // namespace zorv
