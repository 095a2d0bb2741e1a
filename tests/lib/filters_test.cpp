/*
 * Checks the filter cascade and the single biquad against coefficients worked out independently
 * here, against the prototype table, and for Design outside that table or past capacity, then
 * checks the cascade's response, history and reset. Design appends sections to those the cascade
 * already holds, and Process runs a sample through them in order, so each test starts from a new
 * cascade.
 */
#include "lib/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zorv;

namespace {

const double kPi = 3.14159265358979323846;

// Coefficients in the order GetCoefficients returns them; a1 and a2 are added onto past outputs,
// so the Bessel low-pass below has DC gain (b0+b1+b2)/(1-a1-a2) = 0.0473/0.0473 = 1.
struct Coef {
    double b0, b1, b2, a1, a2;
};

// The bilinear high-pass of one prototype section, written out independently.
Coef HighPassOf(double a, double b, double fs, double fc)
{
    // Prewarped corner: at fs 3200 and fc 150 this is tan(0.1473) ≈ 0.1483.
    const double t = std::tan(kPi * fc / fs);
    const double d = 1 + a * t + b * t * t;
    // b0 + b1 + b2 = 0, so each section blocks DC; the first order-4 section below has 1/d =
    // 0.771546, so d ≈ 1.296.
    return {1 / d, -2 / d, 1 / d, 2 * (1 - b * t * t) / d, (a * t - 1 - b * t * t) / d};
}

void ExpectCoef(const double* c, const Coef& e, double tol)
{
    EXPECT_NEAR(c[0], e.b0, tol);
    EXPECT_NEAR(c[1], e.b1, tol);
    EXPECT_NEAR(c[2], e.b2, tol);
    EXPECT_NEAR(c[3], e.a1, tol);
    EXPECT_NEAR(c[4], e.a2, tol);
}

// Peak output over the last second of a settled sine.
double GainAt(CFilterCascade& f, double fs, double freq)
{
    double peak = 0;
    // Four seconds let the transient die out, and only i > n - fs, the last fs samples (9600 < i <
    // 12800 at 3200 Hz), count; the input amplitude is 1, so the peak is the gain.
    const int n = static_cast<int>(fs * 4);
    for (int i = 0; i < n; ++i) {
        const double y = f.Process(std::sin(2 * kPi * freq * i / fs));
        if (i > n - fs)
            peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

} // namespace

TEST(Filters, EngineHighPassCoefficients)
{
    CFilterCascade f(8);
    f.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    ASSERT_EQ(f.GetSectionCount(), 2);
    ExpectCoef(f.GetCoefficients(0), {0.771546, -1.543092, 0.771546, 1.509139, -0.577046}, 5e-7);
    ExpectCoef(f.GetCoefficients(1), {0.880638, -1.761277, 0.880638, 1.722522, -0.800031}, 5e-7);
}

TEST(Filters, EveryRowDesignsItsSectionsFromTheFormulas)
{
    const int orders[] = {2, 4, 6, 8};
    for (int family = 0; family < 3; ++family) {
        for (int order : orders) {
            CFilterCascade f(8);
            f.Design(FILTER_HIGHPASS, family, order, 800.0, 150.0);
            const PrototypeSection* row = nullptr;
            // PrototypeRow hands back the row through the pointer and returns how many sections it
            // holds; the engine must use exactly these a and b, hence the 1e-12 tolerance.
            ASSERT_EQ(PrototypeRow(family, order, &row), order / 2);
            ASSERT_EQ(f.GetSectionCount(), order / 2) << family << " " << order;
            for (int k = 0; k < order / 2; ++k)
                ExpectCoef(f.GetCoefficients(k), HighPassOf(row[k].a, row[k].b, 800.0, 150.0), 1e-12);
        }
    }
}

TEST(Filters, LowPassBesselSmoothing)
{
    CBiquad q;
    q.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
    EXPECT_NEAR(q.b0, 0.011825, 5e-7);
    EXPECT_NEAR(q.b1, 0.023650, 5e-7);
    EXPECT_NEAR(q.b2, 0.011825, 5e-7);
    EXPECT_NEAR(q.a1, 1.612019, 5e-7);
    EXPECT_NEAR(q.a2, -0.659319, 5e-7);
    double y = 0;
    for (int i = 0; i < 400; ++i)
        y = q.ProcessSample(37.5);
    EXPECT_NEAR(y, 37.5, 1e-9);
}

TEST(Filters, OutOfTableDesignsStayInsideTheRow)
{
    // Odd or unknown orders take the order-2 row and only the sections it holds.
    struct Case {
        int family, order, sections;
    } cases[] = {{1, 3, 1}, {1, 10, 1}, {0, 0, 0}, {2, 7, 1}, {3, 4, 0}, {-1, 4, 0}, {99, 8, 0}};
    for (const Case& c : cases) {
        CFilterCascade f(8);
        f.Design(FILTER_HIGHPASS, c.family, c.order, 3200.0, 150.0);
        EXPECT_EQ(f.GetSectionCount(), c.sections) << c.family << " " << c.order;
    }
    CFilterCascade f(8);
    f.Design(0, FILTER_BUTTERWORTH, 4, 3200.0, 150.0); // only kind 1 designs anything
    EXPECT_EQ(f.GetSectionCount(), 0);
}

TEST(Filters, CapacityLimitsAppendedSections)
{
    CFilterCascade f(4);
    // Capacity 4: the first order-6 design fills three sections, the second appends only the one
    // that fits, which the check at index 3 shows is that row's first section.
    f.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 6, 3200.0, 150.0);
    EXPECT_EQ(f.GetSectionCount(), 3);
    f.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 6, 3200.0, 150.0);
    EXPECT_EQ(f.GetSectionCount(), 4);
    const PrototypeSection* row = nullptr;
    PrototypeRow(FILTER_BUTTERWORTH, 6, &row);
    ExpectCoef(f.GetCoefficients(3), HighPassOf(row[0].a, row[0].b, 3200.0, 150.0), 1e-12);
}

TEST(Filters, CascadeEqualsSectionsInSeries)
{
    CFilterCascade f(8);
    f.Design(FILTER_HIGHPASS, FILTER_CHEBYSHEV, 8, 3200.0, 150.0);
    std::vector<CBiquad> series(4);
    for (int k = 0; k < 4; ++k) {
        const double* c = f.GetCoefficients(k);
        series[k].b0 = c[0];
        series[k].b1 = c[1];
        series[k].b2 = c[2];
        series[k].a1 = c[3];
        series[k].a2 = c[4];
    }
    // A linear congruential generator giving values 0 to 4095, the same on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = (seed >> 16) % 4096;
        double y = x;
        for (auto& s : series)
            y = s.ProcessSample(y);
        ASSERT_NEAR(f.Process(x), y, 1e-9 * (1 + std::fabs(y))) << i;
    }
}

TEST(Filters, EmptyCascadePassesInputAndStillStoresIt)
{
    CFilterCascade f(8);
    EXPECT_EQ(f.Process(5.0), 5.0);
    EXPECT_EQ(f.Process(-2.5), -2.5);
    // Sections appended later see the stored input history.
    f.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 2, 3200.0, 150.0);
    const double* c = f.GetCoefficients(0);
    // The stored inputs 5.0 and -2.5 enter, while the new section's output history starts at zero,
    // so no a1 or a2 term appears.
    EXPECT_NEAR(f.Process(1.0), c[0] * 1.0 + c[1] * -2.5 + c[2] * 5.0, 1e-12);
}

TEST(Filters, ButterworthHighPassResponse)
{
    CFilterCascade dc(8);
    dc.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    // A constant input; with zero DC gain the output decays to nothing within one second of
    // samples.
    double y = 1;
    for (int i = 0; i < 3200; ++i)
        y = dc.Process(1000.0);
    EXPECT_NEAR(y, 0.0, 1e-6);

    CFilterCascade corner(8);
    corner.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    // At its corner a Butterworth design is down to the square root of one half.
    EXPECT_NEAR(GainAt(corner, 3200.0, 150.0), std::sqrt(0.5), 0.01);

    CFilterCascade nyquist(8);
    nyquist.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    double last = 0;
    // Alternating +1 and -1 is the Nyquist frequency, passed at unit gain once settled.
    for (int i = 0; i < 2000; ++i)
        last = nyquist.Process(i % 2 ? -1.0 : 1.0);
    EXPECT_NEAR(std::fabs(last), 1.0, 1e-6);
}

TEST(Filters, ResetSilencesTheCascadeAtOnce)
{
    CFilterCascade f(8);
    f.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    for (int i = 0; i < 100; ++i)
        f.Process(i * 13 % 700);
    // After 100 nonzero inputs the history is full; Reset must clear it so zero input gives
    // exactly zero at once.
    f.Reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.Process(0.0), 0.0);
}
