// The evaluation range, the curve parameters normalised and raw, smoothed and
// not, from the check point and whole, and the kept values against the ones
// computed afresh.
#include "lib/filters.h"
#include "tests/support/recordfixtures.h"
#include "plot/curveparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace zorv::test {
namespace {

auto Fields(const CurveParams& p)
{
    return std::make_tuple(p.dLightMax, p.nLightMaxIndex, p.dLightMin, p.nLightMinIndex, p.dRadiusMax,
                           p.nRadiusMaxIndex, p.dRadiusMin, p.nRadiusMinIndex, p.dLightMaxSlope,
                           p.nLightMaxSlopeIndex, p.dRadiusMaxSlope, p.nRadiusMaxSlopeIndex, p.nGivenIndex,
                           p.dLightSlope, p.dRadiusSlope, p.dLightValue, p.dRadiusValue, p.dLightDivisor,
                           p.dRadiusDivisor);
}

// 20 points: light 840 + 50 i, mean radius 1 with a peak of 6 at point 12;
// check point 5 (evaluation from point 4, light 1040), water 1000 above it.
CListDataItem LinearRecord()
{
    CListDataItem r = MakeRecord(RECORD_MEASUREMENT, 0);
    r.SetCurves(
        0, [](int, int i) { return 840.0 + 50 * i; }, 1790, 840, [](int, int i) { return 840.0 + 50 * i; }, 1790,
        840, [](int, int i) { return i == 12 ? 6.0 : 1.0; }, 6, 1, 20);
    r.m_nCheckPoint = 5;
    r.m_dCheckLightLevel = 1040;
    r.m_dWaterLevel = 2040;
    r.m_dCheckMeanRadius = 1.0;
    return r;
}

TEST(EvaluationRangeTest, FromTheCheckPointOrWhole)
{
    struct Case {
        int nPoints, nCheckPoint;
        bool bWhole;
        EvalRange expected;
    };
    const Case cases[] = {
        {10, 0, false, {0, 10}},  {10, 1, false, {0, 10}}, {10, 5, false, {4, 6}},
        {10, 10, false, {9, 1}},  {10, 11, false, {0, 0}}, {10, 5000, false, {0, 0}},
        {10, -3, false, {0, 10}}, {10, 5, true, {0, 10}},  {0, 0, false, {0, 0}},
        {0, 0, true, {0, 0}},
    };
    for (const Case& c : cases) {
        CListDataItem r = MakeRecord(RECORD_MEASUREMENT, c.nPoints);
        r.m_nCheckPoint = c.nCheckPoint;
        EXPECT_EQ(EvaluationRange(r, c.bWhole), c.expected) << c.nPoints << " " << c.nCheckPoint << " " << c.bWhole;
    }
}

TEST(CurveParamsTest, RawFromTheCheckPoint)
{
    const CListDataItem r = LinearRecord();
    CurveParams p;
    p.nGivenIndex = 3;
    ASSERT_TRUE(CalcCurveParameters(r, 1, false, false, false, 2, nullptr, nullptr, &p));
    // Index 0 is point 4 of the record.
    EXPECT_EQ(p.dLightMax, 1790);
    EXPECT_EQ(p.nLightMaxIndex, 15);
    EXPECT_EQ(p.dLightMin, 1040);
    EXPECT_EQ(p.nLightMinIndex, 0);
    EXPECT_EQ(p.dRadiusMax, 6);
    EXPECT_EQ(p.nRadiusMaxIndex, 8);
    EXPECT_EQ(p.dRadiusMin, 1);
    // 50 per point everywhere the window fits; the first such point wins.
    EXPECT_DOUBLE_EQ(p.dLightMaxSlope, 50 * 60);
    EXPECT_EQ(p.nLightMaxSlopeIndex, 2);
    EXPECT_DOUBLE_EQ(p.dLightSlope, 50);
    EXPECT_EQ(p.dLightValue, 1190);
    EXPECT_EQ(p.dRadiusValue, 1);
    EXPECT_EQ(p.dLightDivisor, 1.0);
    EXPECT_EQ(p.dRadiusDivisor, 1.0);

    // Whole: from point 0.
    ASSERT_TRUE(CalcCurveParameters(r, 1, true, false, false, 2, nullptr, nullptr, &p));
    EXPECT_EQ(p.nLightMaxIndex, 19);
    EXPECT_EQ(p.nRadiusMaxIndex, 12);
    EXPECT_EQ(p.dLightValue, 990);
}

TEST(CurveParamsTest, NormalisedToTheLevels)
{
    const CListDataItem r = LinearRecord();
    CurveParams p;
    p.nGivenIndex = 10; // 500 above the check level
    ASSERT_TRUE(CalcCurveParameters(r, 1, false, true, false, 2, nullptr, nullptr, &p));
    EXPECT_DOUBLE_EQ(p.dLightDivisor, 10.0000001);
    EXPECT_NEAR(p.dLightValue, 49.9999995, 1e-9);
    EXPECT_EQ(QString::asprintf("%.2f", p.dLightValue), QString("50.00"));
    EXPECT_NEAR(p.dLightMax, 750 / 10.0000001, 1e-9);
    EXPECT_EQ(p.dLightMin, 1040); // minima and slopes keep raw units
    EXPECT_DOUBLE_EQ(p.dLightSlope, 50);
    EXPECT_DOUBLE_EQ(p.dRadiusDivisor, 1.00001);
    EXPECT_DOUBLE_EQ(p.dRadiusMax, 6 / 1.00001);
}

TEST(CurveParamsTest, FallingCurvesZeroHalfIntervalsAndEmptyRanges)
{
    CListDataItem r = LinearRecord();
    r.SetCurves(
        0, [](int, int i) { return 100.0 - i; }, 100, 81, [](int, int i) { return 100.0 - i; }, 100, 81,
        [](int, int) { return 1.0; }, 1, 1, 20);
    CurveParams p;
    ASSERT_TRUE(CalcCurveParameters(r, 4, false, false, false, 1, nullptr, nullptr, &p));
    EXPECT_EQ(p.dLightMaxSlope, 0);
    EXPECT_EQ(p.nLightMaxSlopeIndex, 0);

    p.nGivenIndex = 5;
    ASSERT_TRUE(CalcCurveParameters(r, 4, false, false, false, 0, nullptr, nullptr, &p));
    EXPECT_TRUE(std::isnan(p.dLightSlope)); // a half-interval of 0 has no slope
    EXPECT_EQ(p.dLightMaxSlope, 0);

    // Given indexes out of the range give 0, not a read past the curve.
    p.nGivenIndex = 400;
    ASSERT_TRUE(CalcCurveParameters(r, 4, false, false, false, 1, nullptr, nullptr, &p));
    EXPECT_EQ(p.dLightValue, 0);

    r.m_nCheckPoint = 25;
    p.nGivenIndex = 0;
    EXPECT_FALSE(CalcCurveParameters(r, 4, false, true, true, 1, nullptr, nullptr, &p));
    EXPECT_EQ(p.dLightMax, 0);
    EXPECT_EQ(p.dLightValue, 0);
}

TEST(CurveParamsTest, SmoothingPrimesTenTimesPerPointRate)
{
    const CListDataItem r = MakeAggregation(RECORD_MEASUREMENT, 200, 3);
    for (int pps : {1, 4}) {
        std::vector<double> sl(200, -1), sr(200, -1);
        SmoothRecordCurves(r, pps, false, sl.data(), sr.data());
        const int s = r.m_nCheckPoint - 1;
        EXPECT_EQ(sl[size_t(s - 1)], -1); // before the start: not written
        CBiquad A, B;
        A.DesignLowPass(pps, 0.12, 0);
        B.DesignLowPass(pps, 0.12, 0);
        for (int k = 0; k < 10 * pps; ++k) {
            A.ProcessSample(r.m_pLightLevel[s]);
            B.ProcessSample(r.m_pMeanRadius[s] * r.m_pLightLevel[s]);
        }
        const double a = A.ProcessSample(r.m_pLightLevel[s]);
        EXPECT_EQ(sl[size_t(s)], a) << pps;
        EXPECT_EQ(sr[size_t(s)], B.ProcessSample(r.m_pMeanRadius[s] * r.m_pLightLevel[s]) / a) << pps;
    }
}

TEST(CurveCacheTest, KeptValuesAreTheComputedOnes)
{
    const CListDataItem r = MakeAggregation(RECORD_MEASUREMENT, 600, 2);
    CRecordCurveCache cache;
    for (int pps : {1, 4})
        for (bool bWhole : {false, true})
            for (bool bNormalise : {false, true})
                for (bool bSmoothing : {false, true})
                    for (int g : {0, 1, 57, 300, 575, 599}) {
                        CurveParams literal, kept;
                        literal.nGivenIndex = kept.nGivenIndex = g;
                        std::vector<double> sl(600), sr(600);
                        const bool ok = CalcCurveParameters(r, pps, bWhole, bNormalise, bSmoothing, 10, sl.data(),
                                                            sr.data(), &literal);
                        EXPECT_EQ(cache.CalcCurveParameters(7, r, pps, bWhole, bNormalise, bSmoothing, 10, &kept),
                                  ok);
                        EXPECT_TRUE(Fields(literal) == Fields(kept))
                            << pps << bWhole << bNormalise << bSmoothing << " at " << g;
                    }
    EXPECT_EQ(cache.GetEntryCount(), 1);
}

TEST(CurveCacheTest, AnEntryFollowsItsRecord)
{
    CRecordCurveCache cache;
    CListDataItem a = MakeAggregation(RECORD_MEASUREMENT, 300, 1);
    CurveParams p;
    ASSERT_TRUE(cache.CalcCurveParameters(0, a, 4, false, true, true, 10, &p));
    const double before = p.dLightMax;

    // Another record at the same index, or the same record with another
    // check point, is not answered from the entry of the first.
    const CListDataItem b = MakeAggregation(RECORD_MEASUREMENT, 300, 4);
    ASSERT_TRUE(cache.CalcCurveParameters(0, b, 4, false, true, true, 10, &p));
    EXPECT_NE(p.dLightMax, before);
    CurveParams fresh;
    CalcCurveParameters(b, 4, false, true, true, 10, nullptr, nullptr, &fresh);
    EXPECT_TRUE(Fields(p) == Fields(fresh));

    a.m_nCheckPoint = 299;
    ASSERT_TRUE(cache.CalcCurveParameters(0, a, 4, false, false, false, 10, &p));
    EXPECT_EQ(p.dLightMin, a.m_pLightLevel[298] < a.m_pLightLevel[299] ? a.m_pLightLevel[298] : a.m_pLightLevel[299]);
    a.m_nCheckPoint = 301;
    EXPECT_FALSE(cache.CalcCurveParameters(0, a, 4, false, false, false, 10, &p));
    EXPECT_EQ(cache.GetSeries(0, a, 4, false, false), nullptr);
}

// The selected records' entries stay however many they are; the others go
// first once the cache holds its limit, and never more than the limit of
// them are held.
TEST(CurveCacheTest, TheSelectionStaysAndOthersGoAtTheLimit)
{
    const CListDataItem r = MakeAggregation(RECORD_MEASUREMENT, 300, 3);
    constexpr int kMax = int(CRecordCurveCache::kMaxEntries);
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i < to; ++i)
            v.push_back(i);
        return v;
    };
    struct Case {
        const char* name;
        std::vector<int> selection;
        std::vector<int> asked;    // in this order
        std::vector<int> kept;     // every one of them still held
        int nMaxEntries;
    };
    const Case cases[] = {
        {"100 selected", range(0, 100), range(0, 100), range(0, 100), 100},
        {"others beside 100 selected", range(0, 100), range(0, 120), range(0, 100), 101},
        {"one past the limit selected", range(0, kMax + 1), range(0, kMax + 1), range(0, kMax + 1), kMax + 1},
        {"others beside a few selected", {3, 7}, range(0, 3 * kMax), {3, 7}, kMax},
        {"none selected", {}, range(0, 3 * kMax), {}, kMax},
    };
    for (const Case& c : cases) {
        CRecordCurveCache cache;
        cache.SetSelection(c.selection);
        std::map<int, const CRecordCurveCache::Series*> first;
        for (int i : c.asked) {
            first[i] = cache.GetSeries(i, r, 4, false, true);
            EXPECT_LE(cache.GetEntryCount(), c.nMaxEntries) << c.name << " at " << i;
        }
        for (int i : c.kept) {
            EXPECT_TRUE(cache.HasEntry(i)) << c.name << " " << i;
            // Still the entry made first: nothing computed again.
            EXPECT_EQ(cache.GetSeries(i, r, 4, false, true), first[i]) << c.name << " " << i;
        }
    }

    // The selection asked after others: all of it is held at once.
    CRecordCurveCache cache;
    for (int i : range(0, 200))
        cache.GetSeries(i, r, 4, false, true);
    const std::vector<int> selection = range(100, 200);
    cache.SetSelection(selection);
    for (int i : selection)
        cache.GetSeries(i, r, 4, false, true);
    EXPECT_EQ(cache.GetEntryCount(), 100);
    for (int i : selection)
        EXPECT_TRUE(cache.HasEntry(i)) << i;

    // Deselected records go when the selection shrinks, down to the limit.
    cache.SetSelection({150, 160});
    EXPECT_LE(cache.GetEntryCount(), kMax);
    EXPECT_TRUE(cache.HasEntry(150) && cache.HasEntry(160));
    cache.SetSelection({});
    EXPECT_LE(cache.GetEntryCount(), kMax);
}

} // namespace
} // namespace zorv::test
