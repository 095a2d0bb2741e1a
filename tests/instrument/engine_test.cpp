#include "instrument/denormals.h"
#include "instrument/measurementengine.h"
#include "tests/support/enginetestaccess.h"
#include "tests/support/siminstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace zorv;

namespace {

std::vector<uint8_t> Samples(const std::vector<uint16_t>& v)
{
    std::vector<uint8_t> b;
    for (uint16_t s : v) {
        b.push_back(static_cast<uint8_t>(s & 0xFF));
        b.push_back(static_cast<uint8_t>(s >> 8));
    }
    return b;
}

// Feeds n samples of one value in chunks of the given size.
void Feed(CMeasurementEngine& e, int ch, uint16_t value, int n, int chunk = 30)
{
    while (n > 0) {
        const int k = std::min({n, chunk, 255});
        auto b = Samples(std::vector<uint16_t>(k, value));
        e.ProcessSamples(ch, b.data(), static_cast<uint8_t>(k));
        n -= k;
    }
}

struct Engine {
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CMeasurementEngine* operator->() { return e.get(); }
    CMeasurementEngine& operator*() { return *e; }
};

} // namespace

TEST(Engine, PointsFormAcrossOddChunkSizes)
{
    const int chunks[] = {1, 7, 31, 255, 200};
    for (int chunk : chunks) {
        Engine e;
        Feed(*e, 2, 1000, 799, chunk);
        EXPECT_EQ(e->GetPointCount(2), 0) << chunk;
        Feed(*e, 2, 1000, 1, chunk);
        ASSERT_EQ(e->GetPointCount(2), 1) << chunk;
        Feed(*e, 2, 1000, 800 * 9, chunk);
        EXPECT_EQ(e->GetPointCount(2), 10);
        EXPECT_EQ(e->GetMeanLevel(2, 9), 1000.0);
        EXPECT_EQ(e->GetLightLevel(2, 9), 1000.0);
        EXPECT_LT(e->GetMeanRadius(2, 9), 1e-3); // the filter has settled on a constant
        EXPECT_EQ(e->GetPointCount(1), 0);     // other channels untouched
    }
}

TEST(Engine, MeanIsIntegerDivisionAndRadiusIsRmsOverLight)
{
    Engine e;
    // 799 samples of 1 and one of 0: sum 799, mean 0, light 0.
    std::vector<uint16_t> v(800, 1);
    v[0] = 0;
    auto b = Samples(v);
    for (int off = 0; off < 800; off += 200)
        e->ProcessSamples(0, b.data() + 2 * off, 200);
    ASSERT_EQ(e->GetPointCount(0), 1);
    EXPECT_EQ(e->GetMeanLevel(0, 0), 0.0);
    EXPECT_EQ(e->GetLightLevel(0, 0), 0.0);
    // A step through the high-pass leaves energy over a dark block: +infinity is kept.
    EXPECT_TRUE(std::isinf(e->GetMeanRadius(0, 0)) && e->GetMeanRadius(0, 0) > 0);

    // A dark block with a silent filter gives 0/0, stored as 0.
    Engine dark;
    Feed(*dark, 1, 0, 800);
    EXPECT_EQ(dark->GetMeanRadius(1, 0), 0.0);

    // Alternating samples: known mean; the radius follows the filtered samples.
    Engine alt;
    CFilterCascade ref(8);
    ref.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    std::vector<uint16_t> a(800);
    double sumsq = 0;
    long sum = 0;
    for (int i = 0; i < 800; ++i) {
        a[i] = static_cast<uint16_t>(i % 2 ? 2000 : 2003);
        sum += a[i];
        const double y = ref.Process(a[i]);
        sumsq += y * y;
    }
    auto ab = Samples(a);
    for (int off = 0; off < 800; off += 160)
        alt->ProcessSamples(3, ab.data() + 2 * off, 160);
    EXPECT_EQ(alt->GetMeanLevel(3, 0), static_cast<double>(sum / 800));
    EXPECT_DOUBLE_EQ(alt->GetMeanRadius(3, 0), std::sqrt(sumsq / 800.0) * 1000.0 / (sum / 800));
}

TEST(Engine, ExtremesChangeOnlyOnStrictlyGreaterOrSmaller)
{
    Engine e;
    const uint16_t levels[] = {500, 700, 700, 300, 300, 600};
    for (uint16_t l : levels)
        Feed(*e, 0, l, 800);
    EXPECT_EQ(e->GetMeanLevelMax(0), 700.0);
    EXPECT_EQ(e->GetMeanLevelMin(0), 300.0);
    EXPECT_EQ(e->GetLightLevelMax(0), 700.0);
    EXPECT_EQ(e->GetLightLevelMin(0), 300.0);
    EXPECT_GE(e->GetMeanRadiusMax(0), e->GetMeanRadiusMin(0));
}

TEST(Engine, ResetClearsOnlyThePointCount)
{
    Engine e;
    Feed(*e, 0, 900, 800 * 3);
    Feed(*e, 0, 100, 500);
    e->ResetChannelData(0);
    EXPECT_EQ(e->GetPointCount(0), 0);
    // Extremes keep their values until the first new point.
    EXPECT_EQ(e->GetMeanLevelMax(0), 900.0);
    Feed(*e, 0, 100, 299);
    EXPECT_EQ(e->GetPointCount(0), 0);
    Feed(*e, 0, 100, 1);
    ASSERT_EQ(e->GetPointCount(0), 1);
    // The point averages the 500 samples before the reset and the 300 after.
    EXPECT_EQ(e->GetMeanLevel(0, 0), 100.0);
    EXPECT_EQ(e->GetMeanLevelMax(0), 100.0);
    EXPECT_EQ(e->GetMeanLevelMin(0), 100.0);
}

TEST(Engine, CurveWrapsOnTheSampleAfterTheLastPoint)
{
    Engine e;
    // Fill the whole curve cheaply, then run the last point through the samples.
    e->m_nPoints[1] = MAX_POINTS - 1;
    Feed(*e, 1, 400, 800);
    EXPECT_EQ(e->GetPointCount(1), MAX_POINTS);
    EXPECT_EQ(e->GetMeanLevel(1, MAX_POINTS - 1), 400.0);
    Feed(*e, 1, 250, 1);
    EXPECT_EQ(e->GetPointCount(1), 0);
    Feed(*e, 1, 250, 799);
    ASSERT_EQ(e->GetPointCount(1), 1);
    EXPECT_EQ(e->GetMeanLevel(1, 0), 250.0);
    EXPECT_EQ(e->GetMeanLevelMax(1), 250.0);
    EXPECT_EQ(e->GetMeanLevelMin(1), 250.0);
}

TEST(Engine, HighPassRunsOnAcrossCalls)
{
    // One call of 255 samples or the same samples one at a time: the same points.
    Engine whole, single;
    std::vector<uint16_t> v(1600);
    for (int i = 0; i < 1600; ++i)
        v[i] = static_cast<uint16_t>(3000 + (i * 37) % 113);
    auto b = Samples(v);
    for (int off = 0; off < 1600;) {
        const int k = std::min(255, 1600 - off);
        whole->ProcessSamples(0, b.data() + 2 * off, static_cast<uint8_t>(k));
        off += k;
    }
    for (int i = 0; i < 1600; ++i)
        single->ProcessSamples(0, b.data() + 2 * i, 1);
    ASSERT_EQ(whole->GetPointCount(0), 2);
    ASSERT_EQ(single->GetPointCount(0), 2);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(whole->GetMeanRadius(0, p), single->GetMeanRadius(0, p));
    EXPECT_GT(whole->GetMeanRadius(0, 1), 0.0);
}

TEST(Engine, GlobalEngineIsDesignedAtStart)
{
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(g_engine.HighPass(ch).GetSectionCount(), 2);
        const Event* pRunning = CEngineTestAccess::Running(g_engine, ch);
        ASSERT_NE(pRunning, nullptr);
        EXPECT_TRUE(pRunning->IsManualReset());
        EXPECT_FALSE(pRunning->IsSet());
        EXPECT_EQ(g_engine.GetPointCount(ch), 0);
    }
}

TEST(Engine, SteadyInputSettlesToZeroNotIntoSubnormals)
{
    // On a constant light the high-pass output decays below the normal range
    // about 2 s after it settles; the engine flushes it to zero instead, on
    // both ways in, and gives the caller's floating-point mode back.
    ASSERT_FALSE(FloatControl::IsFlushing());
    const auto reports = [](CMeasurementEngine& e, int ch, uint16_t value, int n) {
        const test::Report r = test::MakeReport(0, 0, std::vector<uint16_t>(30, value));
        for (int k = 0; k < n / 30; ++k)
            e.ProcessInputReports(ch, false, r.data(), static_cast<int>(r.size()));
    };
    const std::function<void(CMeasurementEngine&, int, uint16_t, int)> ways[] = {
        [](CMeasurementEngine& e, int ch, uint16_t value, int n) { Feed(e, ch, value, n); }, reports};
    for (const auto& feed : ways) {
        Engine e;
        feed(*e, 3, 20000, 6 * SAMPLES_PER_SECOND);
        EXPECT_FALSE(FloatControl::IsFlushing());
        const int n = e->GetPointCount(3);
        ASSERT_EQ(n, 24);
        EXPECT_EQ(e->GetLightLevel(3, n - 1), 20000.0);
        EXPECT_EQ(e->GetMeanRadius(3, n - 1), 0.0);
        // The filter's state holds zeros: the next output is exactly 0, even
        // computed here without flushing.
        const double y = e->HighPass(3).Process(20000.0);
        EXPECT_EQ(y, 0.0);
        EXPECT_NE(std::fpclassify(y), FP_SUBNORMAL);
    }
}
