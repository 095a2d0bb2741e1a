// The signal pane's plot rules: the value range of a graph, the time-axis
// plan and the smoothed polyline.
#include "plot/signalplot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <vector>

namespace zorv {
namespace {

// Used as the maximum in a row below, to check that an extreme that is not finite leaves the
// stored range as it was.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each row gives the stored range before the call, the new extremes, the calibrated flag, the
// graph's limits, the expected return value and the range after the call. In these rows a range is
// recomputed only when the maximum lies above dUpper or the minimum lies below dLower. With the
// calibrated flag the limits still widen a kept range, as {2, 0} becomes {3, 0} for a radius
// graph.
TEST(SignalRange, WidensToWholeStepsOnlyWhenTheExtremesLeaveIt)
{
    struct Case {
        const char* what;
        SignalRange before;
        double max, min;
        bool calibrated;
        SignalGraphLimits limits;
        // The value UpdateSignalRange returns. The range after the call is checked whether or not
        // it was recomputed.
        bool recomputed;
        SignalRange after;
    };
    const Case cases[] = {
        {"raw light, step 100", {0, 0}, 1234, 800, false, LIGHT_GRAPH_LIMITS, true, {1400, -200}},
        {"inside the stored range: kept", {1400, -200}, 1300, 800, false, LIGHT_GRAPH_LIMITS, false, {1400, -200}},
        {"maximum above the upper bound", {1400, -200}, 1401, 800, false, LIGHT_GRAPH_LIMITS, true, {1600, -200}},
        {"minimum below the lower bound", {50, -10}, 40, -20, false, LIGHT_GRAPH_LIMITS, true, {50, -30}},
        {"span 50: step 10", {0, 0}, 40, 3, false, LIGHT_GRAPH_LIMITS, true, {50, -10}},
        {"span exactly 10: step 1", {0, 0}, 8, 2, false, RADIUS_GRAPH_LIMITS, true, {10, -2}},
        {"calibrated light spans -20 to 100 at least", {0, 0}, 50, -5, true, LIGHT_GRAPH_LIMITS, true, {100, -20}},
        {"calibrated light above 100", {0, 0}, 130, 0, true, LIGHT_GRAPH_LIMITS, true, {200, -100}},
        {"calibrated radius 0 to 3 at least", {0, 0}, 1.2, 0.9, true, RADIUS_GRAPH_LIMITS, true, {3, 0}},
        {"calibrated radius starts at 0", {0, 0}, 7.3, 0.5, true, RADIUS_GRAPH_LIMITS, true, {9, 0}},
        {"calibrated limits also on a kept range", {2, 0}, 1, 0, true, RADIUS_GRAPH_LIMITS, false, {3, 0}},
        {"infinite maximum leaves the range", {1400, -200}, kInf, 800, false, LIGHT_GRAPH_LIMITS, false, {1400, -200}},
        {"NaN minimum leaves the range", {0, 0}, 5, std::nan(""), true, RADIUS_GRAPH_LIMITS, false, {3, 0}},
    };
    for (const Case& c : cases) {
        // A copy, so each row starts from its own before range.
        SignalRange r = c.before;
        // Each row's label is streamed into every expectation, so a failing row names itself.
        EXPECT_EQ(UpdateSignalRange(r, c.max, c.min, c.calibrated, c.limits), c.recomputed) << c.what;
        EXPECT_DOUBLE_EQ(r.dUpper, c.after.dUpper) << c.what;
        EXPECT_DOUBLE_EQ(r.dLower, c.after.dLower) << c.what;
    }
}

// Every character 7 pixels wide.
int Width7(const QString& s) { return 7 * static_cast<int>(s.size()); }

// Keeps only the labels, in tick order, so a row can list them as plain numbers.
std::vector<int> Labels(const TimeAxisPlan& plan)
{
    std::vector<int> labels;
    for (const TimeAxisTick& t : plan.ticks)
        labels.push_back(t.nLabel);
    return labels;
}

// Builds a horizontal axis at y 400 from x0 to x1 (850 pixels by default) for the time span t0 to
// t1 in seconds. The graph rectangle shares the axis's left, right and bottom edges.
SignalAxisParams TimeAxis(int t0, int t1, int x0 = 75, int x1 = 925)
{
    SignalAxisParams p;
    p.ptStart = QPoint(x0, 400);
    p.ptEnd = QPoint(x1, 400);
    p.nTimeFrom = t0;
    p.nTimeTo = t1;
    p.rcGraph = CRectL{x0, 50, x1, 400};
    // The tick length of 5 shows up again in the unit position tested below: 5 pixels right of the
    // last label and 5 pixels below the axis.
    p.nTickLength = 5;
    return p;
}

// The step is in seconds and the labels are in the unit. With a 60 s step the labels are minutes,
// so 300 s gives labels 1 to 5. In these rows bZeroTick is set only when the window starts at 0.
TEST(TimeAxisPlan, StepUnitAndLabels)
{
    struct Case {
        const char* what;
        SignalAxisParams axis;
        int step;
        int unit;
        bool zero;
        std::vector<int> labels;
    };
    const Case cases[] = {
        {"300 s in whole minutes", TimeAxis(0, 300), 60, IDS_TIME_MIN, true, {1, 2, 3, 4, 5}},
        {"150 s with room: every 10 s", TimeAxis(0, 150), 10, IDS_TIME_SEC, true,
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}},
        {"150 s in 300 pixels: every 20 s", TimeAxis(0, 150, 75, 375), 20, IDS_TIME_SEC, true,
         {20, 40, 60, 80, 100, 120, 140}},
        {"10 s every 5 s", TimeAxis(0, 10), 5, IDS_TIME_SEC, true, {5, 10}},
        {"scrolled to 60 s: no 0, first tick the next step", TimeAxis(60, 360), 60, IDS_TIME_MIN, false,
         {2, 3, 4, 5, 6}},
        {"doubling stops past the span", TimeAxis(0, 10, 75, 85), 20, IDS_TIME_SEC, true, {}},
        {"no span: no ticks", TimeAxis(0, 0), 5, IDS_TIME_SEC, true, {}},
    };
    for (const Case& c : cases) {
        // Width7 makes every label's width depend on its digit count alone. In the 300-pixel row,
        // fifteen 10 s ticks would stand 20 pixels apart, less than a three-digit label's 21
        // pixels, and the expected step there is 20 s.
        const TimeAxisPlan plan = PlanTimeAxis(c.axis, Width7);
        EXPECT_EQ(plan.nStep, c.step) << c.what;
        EXPECT_EQ(plan.nUnitTextId, c.unit) << c.what;
        EXPECT_EQ(plan.bZeroTick, c.zero) << c.what;
        EXPECT_EQ(Labels(plan), c.labels) << c.what;
    }
}

TEST(TimeAxisPlan, TicksStandAtTheirTimeAndTheUnitFollowsTheEnd)
{
    // Window 60 to 360 s. The first tick is the next whole minute, 120 s, which lies 60 s into the
    // window.
    const TimeAxisPlan plan = PlanTimeAxis(TimeAxis(60, 360), Width7);
    ASSERT_EQ(plan.ticks.size(), 5u);
    // 850 pixels for 300 s: offset o lands at 75 + o * 850 / 300.
    EXPECT_EQ(plan.ticks.front().x, 75 + 60 * 850 / 300);
    // The last tick, 360 s, is the window's end and falls on the axis end at x 925.
    EXPECT_EQ(plan.ticks.back().x, 925);
    // Right of the end by the width of the last label (one digit) and the tick.
    EXPECT_EQ(plan.ptUnit, QPoint(925 + 7 + 5, 405));
}

// Holds the sample vectors together with the params that point into them. The pointers are set in
// the constructor, so a Curve must stay where it was built: a copy would still point into the
// first object's vectors.
struct Curve {
    std::vector<double> light;
    std::vector<double> radius;
    SmoothedCurveParams p;

    // Builds n equal points of light l and radius r, with the window covering all of them over a
    // 400 by 200 rectangle at the origin.
    Curve(int n, double l, double r, int kind)
        : light(n, l)
        , radius(n, r)
    {
        p.pLightLevel = light.data();
        p.pMeanRadius = radius.data();
        p.nPoints = n;
        p.nKind = kind;
        p.rc = CRectL{0, 0, 400, 200};
        p.nFirst = 0;
        // nLast counts inclusively: the step test below gets 50 points from 10 to 59. Here n
        // reaches one past the last point, and the first smoothed test expects the line to be cut
        // back to 100 points.
        p.nLast = n;
    }
};

TEST(SmoothedCurve, NormalisesEachKindAndSpreadsTheWindowOverTheWidth)
{
    struct Case {
        const char* what;
        int kind;
        // Check and water set the per-cent scale, and check alone sets the relative radius. Upper
        // and lower give the range that is mapped onto the 200-pixel height.
        double light, radius, check, water, upper, lower;
        double value; // what the steady curve shows
    };
    const Case cases[] = {
        {"raw light", SMOOTHED_LIGHT_RAW, 1000, 0.3, 0, 0, 2000, 0, 1000},
        {"light transmission in per cent", SMOOTHED_LIGHT_PERCENT, 1500, 0.3, 1000, 2000, 100, -20, 50},
        {"raw mean radius", SMOOTHED_RADIUS_RAW, 1500, 0.4, 0, 0, 1, 0, 0.4},
        {"mean radius relative to the check point", SMOOTHED_RADIUS_RELATIVE, 1500, 0.5, 0.25, 0, 3, 0, 2},
    };
    for (const Case& c : cases) {
        Curve curve(100, c.light, c.radius, c.kind);
        curve.p.dCheckLevel = c.check;
        curve.p.dWaterLevel = c.water;
        curve.p.dUpper = c.upper;
        curve.p.dLower = c.lower;
        const std::vector<QPolygon> pieces = SmoothedCurvePolyline(curve.p);
        ASSERT_EQ(pieces.size(), 1u) << c.what;
        const QPolygon& line = pieces.front();
        // The window reaches past the points: they end where they end.
        ASSERT_EQ(line.size(), 100) << c.what;
        // Upper maps to the top and lower to the bottom. For example, 1500 between 1000 and 2000
        // is 50 per cent, so y = 200 * (100 - 50) / 120 ≈ 83.3. A radius of 0.5 over a check of
        // 0.25 is 2, so y = 200 * (3 - 2) / 3 ≈ 66.7.
        const double expectY = 200.0 * (c.upper - c.value) / (c.upper - c.lower);
        for (int i = 0; i < line.size(); ++i) {
            // 100 points over 400 pixels puts one point every 4 pixels, starting at x 0.
            EXPECT_EQ(line[i].x(), 4 * i) << c.what;
            // One pixel of slack for rounding to whole pixels.
            EXPECT_NEAR(line[i].y(), expectY, 1.0) << c.what << " point " << i;
        }
    }
}

TEST(SmoothedCurve, StepIsSmoothedFromAPrimedStart)
{
    // Light is 1000 for points 0 to 19 and 2000 from point 20 on. With a range of 0 to 2000 on 200
    // pixels, these levels sit at y 100 and y 0.
    Curve curve(60, 1000, 0.3, SMOOTHED_LIGHT_RAW);
    for (int i = 20; i < 60; ++i)
        curve.light[i] = 2000;
    curve.p.dUpper = 2000;
    curve.p.dLower = 0;
    // Window 10 to 59: 50 points, so the step at point 20 becomes line index 10.
    curve.p.nFirst = 10;
    curve.p.nLast = 59;
    const QPolygon line = SmoothedCurvePolyline(curve.p).front();
    ASSERT_EQ(line.size(), 50);
    // Primed with the first visible point: no transient at the left edge.
    EXPECT_EQ(line[0].x(), 0);
    EXPECT_NEAR(line[0].y(), 100, 1);
    EXPECT_NEAR(line[9].y(), 100, 1);
    // The step rises over several points, not at once, and settles at the new level.
    EXPECT_GT(line[10].y(), 90);
    EXPECT_LT(line[20].y(), 40);
    // The line never drops back on screen by more than one pixel of rounding.
    for (int i = 11; i < line.size(); ++i)
        EXPECT_LE(line[i].y(), line[i - 1].y() + 1) << i;
    EXPECT_NEAR(line.back().y(), 0, 1);
}

TEST(SmoothedCurve, EdgeWindowsAndValuesThatAreNotFinite)
{
    // No points, a window past the points, a window without width.
    Curve none(0, 1000, 0.3, SMOOTHED_LIGHT_RAW);
    // No points give no pieces at all.
    EXPECT_TRUE(SmoothedCurvePolyline(none.p).empty());

    Curve past(100, 1000, 0.3, SMOOTHED_LIGHT_RAW);
    past.p.dUpper = 2000;
    // Window 400 to 800 over only 100 points: the expected result is one piece holding a single
    // vertex at the left edge.
    past.p.nFirst = 400;
    past.p.nLast = 800;
    const std::vector<QPolygon> lone = SmoothedCurvePolyline(past.p);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone.front().size(), 1);
    EXPECT_EQ(lone.front().front().x(), 0);

    Curve flat(100, 1000, 0.3, SMOOTHED_LIGHT_RAW);
    flat.p.dUpper = 2000;
    // A window without width still gives one piece.
    flat.p.nFirst = flat.p.nLast = 0;
    ASSERT_EQ(SmoothedCurvePolyline(flat.p).size(), 1u);

    // An infinite mean radius (a dark block) ends the line there instead of
    // becoming a coordinate.
    Curve dark(100, 1000, 0.3, SMOOTHED_RADIUS_RAW);
    // With point 50 infinite, the first piece holds only points 0 to 49.
    dark.radius[50] = kInf;
    dark.p.dUpper = 1;
    const std::vector<QPolygon> pieces = SmoothedCurvePolyline(dark.p);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().size(), 50);
    // The bound of 2e9 stays below the int limit of QPoint coordinates, so it confirms no infinite
    // value was turned into a coordinate.
    for (const QPolygon& piece : pieces)
        for (const QPoint& pt : piece)
            EXPECT_LT(std::abs(pt.y()), 2000000000);

    // Drawing a lone vertex or broken pieces paints without fault.
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter dc(&img);
    // Both the one-vertex piece and the broken line are drawn with QPainter onto a real image.
    DrawSmoothedCurve(dc, past.p);
    DrawSmoothedCurve(dc, dark.p);
}

TEST(AxisLabels, FormatsOfTheFourKinds)
{
    // Raw light is shown without decimals, raw radius with two, relative with one, and per cent
    // adds the sign.
    EXPECT_EQ(FormatAxisLabel(LABEL_RAW_LIGHT, 1234.4), "1234");
    EXPECT_EQ(FormatAxisLabel(LABEL_RAW_RADIUS, 0.456), "0.46");
    EXPECT_EQ(FormatAxisLabel(LABEL_PERCENT, 75), "75%");
    EXPECT_EQ(FormatAxisLabel(LABEL_RELATIVE, 2.25), "2.2");
}

} // namespace
} // namespace zorv
