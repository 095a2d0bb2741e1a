// The phase windows of the channel-1 procedures: where they start, when there
// are too few points, and the copy taken from the engine.
#include "channels/phasewindow.h"
#include "instrument/measurementengine.h"

#include <gtest/gtest.h>

#include <memory>

namespace zorv {
namespace {

TEST(PhaseWindow, EndsBeforeTheLastWholeSecondAndNeedsAWholeWindow)
{
    struct Case {
        int nPoints;
        int nWindow;
        bool ok;
        int nFirst;
    } cases[] = {
        {0, 120, false, 0},   {119, 120, false, 0}, {122, 120, true, 0},   {123, 120, true, 0},
        {124, 120, true, 4},  {200, 120, true, 80}, {203, 120, true, 80},  {800, 120, true, 680},
        {79, 80, false, 0},   {80, 80, true, 0},    {83, 80, true, 0},     {520, 80, true, 440},
    };
    for (const Case& c : cases) {
        int nFirst = -99;
        EXPECT_EQ(PhaseWindowStart(c.nPoints, c.nWindow, nFirst), c.ok) << c.nPoints << "/" << c.nWindow;
        if (c.ok) {
            EXPECT_EQ(nFirst, c.nFirst) << c.nPoints << "/" << c.nWindow;
        }
    }
}

TEST(PhaseWindow, CopiesTheWindowFromTheChannelOrNothingWhenShort)
{
    auto engine = std::make_unique<CMeasurementEngine>();
    for (int i = 0; i < 300; ++i) {
        engine->m_dLightLevel[0][i] = i;
        engine->m_dMeanRadius[0][i] = 1000 + i;
    }
    engine->m_nPoints[0] = 203;
    PhaseWindow za;
    ASSERT_TRUE(CopyPhaseWindow(*engine, 0, 120, za));
    EXPECT_EQ(za.nPointCount, 203);
    EXPECT_EQ(za.nSeconds, 50);
    EXPECT_EQ(za.nFirst, 80);
    ASSERT_EQ(za.light.size(), 120u);
    ASSERT_EQ(za.radius.size(), 120u);
    EXPECT_EQ(za.light.front(), 80);
    EXPECT_EQ(za.light.back(), 199);
    EXPECT_EQ(za.radius.back(), 1199);

    // A reset in between: fewer points than the earlier phase, too few for a window.
    engine->m_nPoints[0] = 119;
    PhaseWindow prp;
    EXPECT_FALSE(CopyPhaseWindow(*engine, 0, 120, prp));
    EXPECT_EQ(prp.nPointCount, 119);
    EXPECT_TRUE(prp.light.empty());
    EXPECT_TRUE(PhaseCountFell(za, prp));

    engine->m_nPoints[0] = 290;
    ASSERT_TRUE(CopyPhaseWindow(*engine, 0, 120, prp));
    EXPECT_FALSE(PhaseCountFell(za, prp));
    EXPECT_EQ(prp.light.front(), 168);
    // It begins inside the earlier window, which ends before point 200.
    EXPECT_TRUE(PhaseWindowsOverlap(za, prp));
    engine->m_nPoints[0] = 320;
    ASSERT_TRUE(CopyPhaseWindow(*engine, 0, 120, prp));
    EXPECT_EQ(prp.nFirst, 200);
    EXPECT_FALSE(PhaseWindowsOverlap(za, prp));
}

} // namespace
} // namespace zorv
