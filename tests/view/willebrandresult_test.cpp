// The von Willebrand factor without widgets: the choice of the calibration
// set by date and channel, what follows it, the slopes of the records, the
// least-squares line and the factor, and the plot's coordinates.
#include "tests/view/viewtestsupport.h"
#include "tests/view/willebrandtestsupport.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <vector>

namespace zorv::test {
namespace {

// The pointers point into v, so v must outlive the result and must not be resized while it is in
// use. Each ChooseCalibrationSet call therefore takes them afresh.
std::vector<const CListDataItem*> Pointers(const std::vector<CListDataItem>& v)
{
    std::vector<const CListDataItem*> out;
    for (const CListDataItem& r : v)
        out.push_back(&r);
    return out;
}

constexpr RecordDay kJan15{2026, 1, 15};
constexpr RecordDay kMar2{2026, 3, 2};
constexpr RecordDay kFeb28{2026, 2, 28};
constexpr RecordDay kMar20{2026, 3, 20};

TEST(WillebrandSetTest, TheLatestGroupByDateOnTheTestsChannelElseAnyChannel)
{
    struct Group {
        RecordDay day;
        int ch;
        int n;
    };
    // The rule, as the cases trace it: only groups dated on or before the test day count. The
    // latest of those on the test's channel wins, even over a later group on another channel.
    // Other channels are used only when the test's own channel has no group, and a tie between
    // them goes to the lower channel. Two records are too few to form a set; three are enough.
    struct Case {
        const char* name;
        std::vector<Group> groups;
        RecordDay test;
        int nTestChannel;
        bool bFound;
        RecordDay day;
        int ch;
    };
    // "02.03.2026" comes before "15.01.2026" in key text; the dates do not.
    const Case cases[] = {
        {"date, not key text", {{kJan15, 0, 3}, {kMar2, 0, 3}}, kMar20, 0, true, kMar2, 0},
        {"own channel before a later other", {{kFeb28, 0, 3}, {kMar2, 1, 4}}, kMar20, 0, true, kFeb28, 0},
        {"another channel without one of its own", {{kJan15, 2, 3}, {kMar2, 1, 3}}, kMar20, 0, true, kMar2, 1},
        {"tie of other channels: the lower", {{kMar2, 3, 3}, {kMar2, 1, 3}}, kMar20, 0, true, kMar2, 1},
        {"after the test: never", {{kMar20, 0, 5}, {kFeb28, 0, 3}}, kMar2, 0, true, kFeb28, 0},
        {"the test's own day", {{kMar2, 0, 3}}, kMar2, 0, true, kMar2, 0},
        {"two records are not a set", {{kMar2, 0, 2}}, kMar20, 0, false, {}, -1},
        {"only after the test", {{kMar20, 1, 3}}, kMar2, 0, false, {}, -1},
    };
    // Each group becomes n calibration records at 10, 20, 30 percent and so on, on its day and
    // channel.
    for (const Case& c : cases) {
        std::vector<CListDataItem> records;
        for (const Group& g : c.groups)
            for (int k = 0; k < g.n; ++k)
                records.push_back(Calibration(10 * (k + 1), g.day, g.ch, 4));
        const CalibrationSet set = ChooseCalibrationSet(Pointers(records), c.test, c.nTestChannel);
        EXPECT_EQ(set.bFound, c.bFound) << c.name;
        // Day and channel are checked only when a set is expected.
        if (!c.bFound)
            continue;
        EXPECT_EQ(set.day, c.day) << c.name;
        EXPECT_EQ(set.nChannel, c.ch) << c.name;
    }
}

TEST(WillebrandSetTest, OnlyRecordsUsedForTheCalibrationCount)
{
    // A record not used (negative), one of 201 %, and a measurement.
    std::vector<CListDataItem> records = {Calibration(10, kMar2, 0, 4), Calibration(20, kMar2, 0, 4),
                                          Calibration(-40, kMar2, 0, 4), Calibration(201, kMar2, 0, 4),
                                          MakeRecord(RECORD_MEASUREMENT, 4)};
    // The measurement shares the first record's time, so only its kind keeps it out.
    records.back().m_timeRecord = records.front().m_timeRecord;
    // Only 10 and 20 count here, because -40 and 201 are rejected, so two records fall short.
    EXPECT_FALSE(ChooseCalibrationSet(Pointers(records), kMar2, 0).bFound);
    // A 200 % record is accepted, which brings the count to three.
    records.push_back(Calibration(200, kMar2, 0, 4));
    const CalibrationSet set = ChooseCalibrationSet(Pointers(records), kMar2, 0);
    EXPECT_TRUE(set.bFound);
    EXPECT_EQ(set.nCount, 3);
    EXPECT_FALSE(IsInCalibrationSet(records[2], set));
    EXPECT_TRUE(IsInCalibrationSet(records[5], set));
}

TEST(WillebrandSetTest, WhatFollowsTheChoice)
{
    const CalibrationSet none;
    const CalibrationSet ofMar2{true, kMar2, 0, 3};
    struct Case {
        CalibrationSet set;
        RecordDay test, today;
        WillebrandStep step;
    };
    // Traced: without a set, a test made today gives NoSetToday and an earlier test gives NoSet. A
    // set from the test's own day gives Compute, whatever today is. A set older than a test made
    // today gives AskRecordToday, and a set older than an older test gives AskUseOther.
    const Case cases[] = {
        {none, kMar20, kMar20, WillebrandStep::NoSetToday},
        {none, kMar2, kMar20, WillebrandStep::NoSet},
        {ofMar2, kMar2, kMar20, WillebrandStep::Compute},
        {ofMar2, kMar2, kMar2, WillebrandStep::Compute},
        {ofMar2, kMar20, kMar20, WillebrandStep::AskRecordToday},
        {ofMar2, kMar20, RecordDay{2026, 3, 21}, WillebrandStep::AskUseOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideWillebrandStep(c.set, c.test, c.today), c.step)
            << c.test.nDay << "." << c.test.nMonth << " today " << c.today.nDay << "." << c.today.nMonth;
}

TEST(WillebrandFitTest, LineFactorAndTheirGaps)
{
    double b = 0, a = 0;
    // 25, 50 and 100 % with slopes 100, 200 and 400.
    const std::vector<CalibrationPoint> line = {{25, 100}, {50, 200}, {100, 400}};
    // FitLine regresses log10 of the slope on log10 of the percentage. log10 100 = 2 equals 1 ×
    // log10 25 + log10 4, hence b is 1 and a is log10 4. Inverting for the slope 200 gives log10
    // 200 - log10 4 = log10 50, so the factor is 50.
    EXPECT_TRUE(FitLine(line, b, a));
    EXPECT_NEAR(b, 1.0, 1e-12);
    EXPECT_NEAR(a, std::log10(4.0), 1e-12);
    EXPECT_NEAR(WillebrandFactor(200, b, a), 50.0, 1e-9);

    // A slope of 0 counts as -100 in the fit.
    EXPECT_TRUE(FitLine({{10, 0}, {100, 100}}, b, a));
    // In log space the points are (1, -100) and (2, 2), so b = 102 / 1 = 102 and a = 2 - 2 × 102 =
    // -202.
    EXPECT_NEAR(b, 102.0, 1e-9);
    EXPECT_NEAR(a, -202.0, 1e-9);

    // One percentage: no line, and no factor from it.
    EXPECT_FALSE(FitLine({{40, 100}, {40, 300}, {40, 200}}, b, a));
    // With every x equal, b is 0 and a is the mean of log10 100, 300 and 200, which is log10(6e6)
    // / 3. With b at 0, no factor can be solved for.
    EXPECT_EQ(b, 0.0);
    EXPECT_NEAR(a, std::log10(6e6) / 3, 1e-12);
    EXPECT_TRUE(std::isnan(WillebrandFactor(200, b, a)));
    EXPECT_FALSE(FitLine({}, b, a));

    // No test slope above 0, no factor; the dialog shows a dash.
    for (double s : {0.0, -5.0, std::nan("")})
        EXPECT_TRUE(std::isnan(WillebrandFactor(s, 1.0, 0.0))) << s;
    // log10 1e300 = 300, divided by b = 1e-300, gives a power of ten far beyond the range of a
    // double, and that also yields NaN.
    EXPECT_TRUE(std::isnan(WillebrandFactor(1e300, 1e-300, 0.0)));
    EXPECT_EQ(WillebrandValueText(std::nan(""), 1), QStringLiteral("\u2014"));
    // One decimal place rounds 49.96 up to 50.0.
    EXPECT_EQ(WillebrandValueText(49.96, 1), QStringLiteral("50.0"));
}

TEST(WillebrandSlopeTest, RadiusAndLightWithAndWithoutSmoothing)
{
    // Light 1000 + 2 i, mean radius 1 + 0.01 i, from the check point 8 on.
    const CListDataItem r =
        Calibration(40, kMar2, 0, 400, 8, [](int i) { return 1000.0 + 2 * i; }, [](int i) { return 1.0 + 0.01 * i; });
    struct Case {
        bool bSmoothing, bOnRadius;
        double expected; // slope per point x 60 x 4, x 10 on the radius, / 10 on the light
        double tolerance;
    };
    const Case cases[] = {
        {false, true, 0.01 * 240 * 10, 1e-9},
        {false, false, 2.0 * 240 / 10, 1e-9},
        {true, false, 2.0 * 240 / 10, 0.5},
    };
    // On these linear curves the unsmoothed slopes are exact, while smoothing moves the light
    // slope by up to 0.5.
    for (const Case& c : cases) {
        double s = 0;
        ASSERT_TRUE(WillebrandSlope(r, {10, 3, c.bSmoothing, c.bOnRadius}, s));
        EXPECT_NEAR(s, c.expected, c.tolerance) << c.bSmoothing << c.bOnRadius;
    }
    // Smoothed, the radius is the smoothed product over the smoothed light.
    double s = 0;
    ASSERT_TRUE(WillebrandSlope(r, {10, 3, true, true}, s));
    EXPECT_GT(s, 0.0);
    EXPECT_TRUE(std::isfinite(s));

    // Without smoothing the second half-interval plays no part.
    double s3 = 0, s9 = 0;
    WillebrandSlope(r, {10, 3, false, true}, s3);
    WillebrandSlope(r, {10, 9, false, true}, s9);
    // Changing the second parameter from 3 to 9 must leave the unsmoothed radius slope exactly the
    // same.
    EXPECT_EQ(s3, s9);

    // No evaluation range: no slope.
    CListDataItem past = r;
    // A check point one past the last point leaves no range, and the call reports failure.
    past.m_nCheckPoint = past.m_nPoints + 1;
    EXPECT_FALSE(WillebrandSlope(past, {}, s));
}

TEST(WillebrandSlopeTest, TheSecondPassStaysInsideTheCurve)
{
    // Falling everywhere: the first pass finds no rise (maximum at point 0).
    const CListDataItem falling = Calibration(40, kMar2, 0, 60, 0, [](int) { return 1000.0; },
                                              [](int i) { return 5.0 - 0.01 * i; });
    // Rising only at the very end: the window would reach past the last point.
    const CListDataItem late = Calibration(40, kMar2, 0, 120, 0, [](int) { return 1000.0; },
                                           [](int i) { return i < 100 ? 1.0 : 1.0 + 0.05 * (i - 100); });
    double s = -1;
    // With the maximum at point 0 the slope is exactly 0, rather than a value read from outside
    // the curve.
    ASSERT_TRUE(WillebrandSlope(falling, {10, 3, true, true}, s));
    EXPECT_EQ(s, 0.0);
    // The rise starts at point 100 of 120, close to the end, yet the slope must still be positive
    // and finite.
    ASSERT_TRUE(WillebrandSlope(late, {10, 3, true, true}, s));
    EXPECT_GT(s, 0.0);
    EXPECT_TRUE(std::isfinite(s));
}

TEST(WillebrandSlopeTest, ASlopeDependsOnItsRecordAlone)
{
    const CListDataItem steep = Calibration(80, kMar2, 0, 300, 8, [](int i) { return 900.0 + 9 * i; });
    const CListDataItem flat = Calibration(10, kMar2, 0, 300, 8, [](int) { return 3000.0; });
    const WillebrandSlopeParams p{10, 3, true, true};
    double first = 0, again = 0, other = 0;
    WillebrandSlope(flat, p, first);
    WillebrandSlope(steep, p, other);
    WillebrandSlope(flat, p, again);
    // The flat record gives the same slope before and after the steep one, so nothing from one
    // call carries into the next.
    EXPECT_EQ(first, again);
}

TEST(CalibrationPlotTest, CoordinatesInTheRectangle)
{
    QImage image(500, 400, QImage::Format_RGB32);
    QPainter dc(&image);
    const QFontMetrics fm(dc.font(), dc.device());
    const int cw = fm.averageCharWidth();
    const int lh = fm.lineSpacing();
    const QRect rect(20, 10, 400, 300);
    // The plot area keeps margins of 7 average characters on the left and 3 on the right, and 2
    // lines above and 2 below.
    const int x0 = 20 + 7 * cw, y0 = 10 + 2 * lh, W = 400 - 10 * cw, H = 300 - 4 * lh;

    CalibrationPlotData d;
    // The point (50, 0) has a slope of 0 and so cannot sit on a log axis.
    d.points = {{10, 100}, {100, 1000}, {1, 10}, {50, 0}};
    d.dFitSlope = 1.0; // log slope = 2 + log percentage
    d.dFitIntercept = 2.0;
    d.dTestSlope = 1000; // at 10 %
    const CalibrationPlotLayout l = LayoutCalibrationPlot(rect, fm, d);

    // 28 percentages and 28 slopes.
    ASSERT_EQ(l.grid.size(), 28u + 28u);
    // Per the expectations, 1 % sits at x0 and 10 % sits a third of the way across at index 9.
    // Each of the three decades therefore takes W / 3, with nine lines per decade plus a closing
    // line, making 28. Vertical lines come first, from left to right, then horizontal lines from
    // bottom to top.
    EXPECT_EQ(l.grid.front(), QLine(x0, y0, x0, y0 + H));
    EXPECT_EQ(l.grid[27], QLine(x0 + W, y0, x0 + W, y0 + H));
    EXPECT_EQ(l.grid[28], QLine(x0, y0 + H, x0 + W, y0 + H));
    EXPECT_EQ(l.grid.back(), QLine(x0, y0, x0 + W, y0));
    EXPECT_EQ(l.grid[9].x1(), x0 + int(W / 3.0)); // 10 %

    // Titles at the corners, the axes' labels centred under and right of them.
    ASSERT_EQ(l.labels.size(), 10u);
    // The two titles come first, at the top-left and bottom-right corners. The axis labels follow,
    // ending with 10000, which is right-aligned 4 pixels left of x0 at the top.
    EXPECT_EQ(l.labels[0].pt, QPoint(20, 10));
    EXPECT_EQ(l.labels[1].pt, QPoint(420 - fm.horizontalAdvance(l.labels[1].text), 310 - fm.height()));
    EXPECT_EQ(l.labels[2].text, "1");
    EXPECT_EQ(l.labels[2].pt, QPoint(x0 - fm.horizontalAdvance("1") / 2, y0 + H + 4));
    EXPECT_EQ(l.labels[9].text, "10000");
    EXPECT_EQ(l.labels[9].pt, QPoint(x0 - 4 - fm.horizontalAdvance("10000"), y0 - fm.ascent()));

    // The line from 1 % (slope 100) up to where it leaves the slopes' top.
    ASSERT_TRUE(l.bFit);
    // The slope axis runs from 10 at the bottom to 10000 at the top, one decade per H / 3. The fit
    // gives log10 slope 2 at 1 %, one decade up, and reaches 4, the top, at 100 %, two thirds of
    // the way across.
    EXPECT_EQ(l.fit, QLine(x0, int(y0 + H - H / 3.0), int(x0 + 2 * W / 3.0), y0));
    ASSERT_TRUE(l.bTest);
    // The test slope 1000 lies two decades above the bottom. Its marker runs from the slope axis
    // across to 10 %, where the fit also gives 1000, and then down to the percentage axis.
    const int yTest = int(y0 + H - 2 * H / 3.0);
    EXPECT_EQ(l.test[0], QPoint(x0, yTest));
    EXPECT_EQ(l.test[1], QPoint(int(x0 + W / 3.0), yTest));
    EXPECT_EQ(l.test[2], QPoint(int(x0 + W / 3.0), y0 + H));

    // The point of slope 0 has no place.
    ASSERT_EQ(l.circles.size(), 3u);
    // The point (10, 100) sits a third of the way across and one decade up; (1, 10) lands on the
    // corner at x0, y0 + H.
    EXPECT_EQ(l.circles[0], QPoint(int(x0 + W / 3.0), int(y0 + H - H / 3.0)));
    EXPECT_EQ(l.circles[2], QPoint(x0, y0 + H));
    EXPECT_EQ(l.nRadius, lh / 3);
}

TEST(CalibrationPlotTest, NoLinesWithoutAFitOrATestInRange)
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter dc(&image);
    const QFontMetrics fm(dc.font(), dc.device());
    struct Case {
        const char* name;
        std::vector<CalibrationPoint> points;
        double b, a, test;
        bool bFit, bTest;
    };
    const std::vector<CalibrationPoint> three = {{10, 100}, {20, 200}, {40, 400}};
    // Traced: two points give no fit even when b and a are supplied, and b = 0 gives none either.
    // A test slope of 5 or 20000 lies outside 10 to 10000, and 0 has no logarithm, so in those
    // cases no test marker is laid out, though the fit still is.
    const Case cases[] = {
        {"two points", {{10, 100}, {20, 200}}, 1, 1, 100, false, false},
        {"one percentage", three, 0, 2, 100, false, false},
        {"test below the axis", three, 1, 1, 5, true, false},
        {"test above the axis", three, 1, 1, 20000, true, false},
        {"test of slope 0", three, 1, 1, 0, true, false},
        {"everything", three, 1, 1, 100, true, true},
    };
    for (const Case& c : cases) {
        const CalibrationPlotLayout l = LayoutCalibrationPlot(QRect(0, 0, 300, 300), fm, {c.points, c.b, c.a, c.test});
        EXPECT_EQ(l.bFit, c.bFit) << c.name;
        EXPECT_EQ(l.bTest, c.bTest) << c.name;
    }
}

} // namespace
} // namespace zorv::test
