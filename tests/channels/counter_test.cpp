// The platelet counter's arithmetic on phases of known levels, its ZA checks,
// its results and refusals, the block of its records and its coefficient.
#include "channels/counter.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace zorv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The smoothing settles to about 1e-5 of a step within the 40 priming feeds.
void ExpectNear(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-4 * std::max(1.0, std::fabs(expected))) << what;
}

std::vector<double> Flat(double v) { return std::vector<double>(kCounterWindowPoints, v); }

// Two phases of flat light and radius through one smoothing, as a run has them.
// For a flat phase above the floor q = (R x L / 1000) / L = R / 1000.
TEST(CounterArithmetic, PhasesOfKnownLevelsGiveTheHandWorkedResults)
{
    struct Case {
        const char* name;
        double zaLight, zaRadius, prpLight, prpRadius;
        bool ok;
        double zaLevel = 0, zaFluct = 0, prpLevel = 0, prpFluct = 0, extinction = 0, concentration = 0;
    } cases[] = {
        // D = 0.1^2 - 6/7 x 0.05^2 = 0.0078571; C = 1e6 x ln2^2 x 9.094952e-7 / D.
        {"plain", 2000, 50, 1000, 100, true, 2000, 0.05, 1000, 0.1, std::log(2.0), 55.614327},
        // A level below 204.8 counts as 204.8 in either phase: q = R x L / 1000 / 204.8.
        {"ZA floored", 100, 50, 1000, 100, true, 204.8, 0.0244140625, 1000, 0.1, std::log(204.8 / 1000),
         241.006644},
        {"PRP floored", 2000, 50, 150, 400, true, 2000, 0.05, 204.8, 0.29296875, std::log(2000 / 204.8),
         56.438655},
        // Both floored: no light was lost, so there is nothing to count.
        {"both floored", 100, 50, 150, 400, false},
        {"PRP radius not a number", 2000, 50, 1000, kNaN, false},
        {"ZA light not a number", kNaN, 50, 1000, 100, false},
    };
    for (const Case& c : cases) {
        CounterSmoothing s;
        const std::vector<double> zl = Flat(c.zaLight), zr = Flat(c.zaRadius);
        const std::vector<double> pl = Flat(c.prpLight), pr = Flat(c.prpRadius);
        const CounterPhaseMeans za = CounterPhaseMeansOf(s, zl.data(), zr.data(), kCounterWindowPoints);
        const CounterPhaseMeans prp = CounterPhaseMeansOf(s, pl.data(), pr.data(), kCounterWindowPoints);
        CounterValues v;
        ASSERT_EQ(CounterValuesOf(1000000, za, prp, v), c.ok) << c.name;
        if (!c.ok)
            continue;
        ExpectNear(za.dLevel, c.zaLevel, c.name);
        ExpectNear(za.dFluct, c.zaFluct, c.name);
        ExpectNear(prp.dLevel, c.prpLevel, c.name);
        ExpectNear(prp.dFluct, c.prpFluct, c.name);
        ExpectNear(v.dExtinction, c.extinction, c.name);
        ExpectNear(v.dConcentration, c.concentration, c.name);
        // Flat phases have next to no spread (the smoothing still settles): S near 0, never NaN.
        EXPECT_FALSE(std::isnan(v.dStdDev)) << c.name;
        EXPECT_NEAR(v.dStdDev, 0.0, 1e-2) << c.name;
    }
}

// A count is a positive number or a "Data Error": the results dialog, the
// record and the print list never get a concentration of zero or below.
TEST(CounterArithmetic, ResultsFromMeans)
{
    struct Case {
        const char* name;
        CounterPhaseMeans za, prp;
        bool ok;
        double concentration = 0, stdDev = 0;
        int coef = 1000000;
    } cases[] = {
        // S = 100 x sqrt(0.0101 - 0.01) x 0.1 / 0.0078571 = 12.7273.
        {"spread", {2000, 0.05, 0}, {1000, 0.1, 0.0101}, true, 55.614327, 12.727273},
        // A variance a hair below zero from rounding gives S = 0.
        {"variance below zero", {2000, 0.05, 0}, {1000, 0.1, 0.1 * 0.1 - 1e-18}, true, 55.614327, 0.0},
        // D = 0.01 - 6/7 x 0.04 < 0: a PRP that fluctuates less than the ZA.
        {"negative D", {2000, 0.2, 0}, {1000, 0.1, 0.01}, false},
        {"barely negative D", {2000, 0.1 / std::sqrt(kZaShare) * (1 + 1e-12), 0}, {1000, 0.1, 0.01}, false},
        {"zero D", {2000, 0, 0}, {1000, 1e-200, 0}, false},
        // D = 1e-9: a huge count, but a count.
        {"tiny positive D", {2000, 0, 0}, {1000, std::sqrt(1e-9), 1e-9}, true,
         1e6 * std::log(2.0) * std::log(2.0) * kCounterScale / 1e-9, 0.0},
        // So small that the count overflows.
        {"D too small to divide by", {2000, 0, 0}, {1000, 1e-160, 0}, false},
        {"D not a number", {2000, kNaN, 0}, {1000, 0.1, 0.01}, false},
        {"infinite PRP fluctuation", {2000, 0.05, 0}, {1000, kInf, kInf}, false},
        {"zero PRP fluctuation", {2000, 0.05, 0}, {1000, 0.0, 0.0}, false},
        {"coefficient 0", {2000, 0.05, 0}, {1000, 0.1, 0.0101}, false, 0, 0, 0},
        // A calibration from a negative pair.
        {"negative coefficient", {2000, 0.05, 0}, {1000, 0.1, 0.0101}, false, 0, 0, -1000000},
        {"no light lost", {1000, 0.05, 0}, {1000, 0.1, 0.0101}, false},
    };
    for (const Case& c : cases) {
        CounterValues v;
        ASSERT_EQ(CounterValuesOf(c.coef, c.za, c.prp, v), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_NEAR(v.dConcentration, c.concentration, 1e-5 * std::max(1.0, c.concentration)) << c.name;
        EXPECT_NEAR(v.dStdDev, c.stdDev, 1e-5) << c.name;
        EXPECT_FALSE(std::isnan(v.dStdDev)) << c.name;
        EXPECT_DOUBLE_EQ(v.dExtinction, std::log(2.0)) << c.name;
    }
}

TEST(CounterArithmetic, ZaChecksOpaqueFirst)
{
    struct Case {
        int water;
        double threshold, level, fluct;
        ZaCheck expected;
    } cases[] = {
        {2500, 1.0, 2000, 0.0009, ZaCheck::ok},            // 0.8 x 2500 = 2000, not above it
        {2501, 1.0, 2000, 0.0009, ZaCheck::opaque},
        {2501, 1.0, 2000, 0.0050, ZaCheck::opaque},        // contaminated too, not asked
        {2500, 1.0, 2000, 0.0011, ZaCheck::contaminated},
        {2500, 1.0, 2000, 0.0010, ZaCheck::ok},            // at the threshold
        {2500, 2.5, 2000, 0.0020, ZaCheck::ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckZa(c.water, c.threshold, {c.level, c.fluct, 0}), c.expected)
            << c.water << " " << c.threshold << " " << c.fluct;
}

TEST(CounterBlock, LayoutOfATypeTwoRecord)
{
    CListDataItem r = test::MakeRecord(2, 4); // its block holds other words
    const CounterValues v{1234.5, 0.25, 3.5, 0.01};
    // The ZA wait ended after 200 points, the PRP wait after 803.
    WriteCounterBlock(r, CounterBlockOf(200 / 4, 803 / 4, v, true, false));
    const QByteArray expected = test::Bytes()
                                    .i32(20).i32(50).i32(170).i32(200)
                                    .f64(1234.5).f64(0.25).f64(3.5)
                                    .i32(-1).i32(0)
                                    .zeros(1024 - 48)
                                    .data();
    EXPECT_EQ(test::BlockBytes(r), expected);

    const CounterBlock b = ReadCounterBlock(r);
    EXPECT_EQ(b.nZaFirst, 20);
    EXPECT_EQ(b.nPrpEnd, 200);
    EXPECT_EQ(b.dConcentration, 1234.5);
    EXPECT_EQ(b.dStdDev, 3.5);
    EXPECT_TRUE(b.bContaminated);
    EXPECT_FALSE(b.bOpaque);

    WriteCounterBlock(r, CounterBlockOf(50, 200, v, false, true));
    EXPECT_EQ(test::BlockBytes(r).mid(40, 8), test::Bytes().i32(0).i32(-1).data());

    const CounterBlock none = ReadCounterBlock(CListDataItem());
    EXPECT_EQ(none.dConcentration, 0.0);
    EXPECT_FALSE(none.bOpaque);
}

using CounterCoefTest = test::CounterCoefFixture;

TEST_F(CounterCoefTest, StoredCoefficientOrTheInstrumentsWrittenBack)
{
    SetDefaultCoef(10000, 3);
    m_store.SetDeviceSerial(77);
    EXPECT_EQ(LoadCounterCoef(m_store, *m_engine, 0), 30000);
    EXPECT_EQ(Registry().GetInt("Counter_ZVQ77", "counter_coef_0", -1), 30000);

    StoreCounterCoef(m_store, 0, 12345);
    EXPECT_EQ(LoadCounterCoef(m_store, *m_engine, 0), 12345);
    EXPECT_EQ(Registry().GetInt("Counter_ZVQ77", "counter_coef_0", -1), 12345);

    // A stored 0 counts as none.
    StoreCounterCoef(m_store, 0, 0);
    EXPECT_EQ(LoadCounterCoef(m_store, *m_engine, 0), 30000);
}

} // namespace
} // namespace zorv
