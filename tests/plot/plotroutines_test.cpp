// Axes, band, curve vertices and raw samples as computed apart from painting,
// and the merged drawing of dense curves against drawing every vertex.
#include "tests/support/recordfixtures.h"
#include "tests/support/reviewimage.h"
#include "plot/plotroutines.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace zorv::test {
namespace {

QStringList Texts(const PlotPicture& pic)
{
    QStringList out;
    for (const PlotItem& it : pic)
        if (it.kind == PlotItem::Text)
            out << it.text;
    return out;
}

int Count(const PlotPicture& pic, PlotItem::Kind kind)
{
    return int(std::count_if(pic.begin(), pic.end(), [kind](const PlotItem& it) { return it.kind == kind; }));
}

class PlotTest : public ::testing::Test {
protected:
    PlotTest() : m_fm(QFont()) {}
    // A value axis at x = 100 from y0 = y1 + height up to y1 = 50.
    AxisDrawParams ValueAxis(double lower, double upper, int height, int kind)
    {
        m_rect = {100, 50, 600, 50 + height};
        AxisDrawParams a;
        a.ptStart = {100, 50 + height};
        a.ptEnd = {100, 50};
        a.pGraphRect = &m_rect;
        a.nLabelKind = kind;
        a.dLower = lower;
        a.dUpper = upper;
        return a;
    }
    QFontMetrics m_fm;
    CRectL m_rect;
};

TEST_F(PlotTest, ValueAxisStepsAndLabels)
{
    struct Case {
        double lower, upper;
        int kind;
        QStringList labels; // zero, upward ticks, downward ticks, lower end, upper end
    };
    const Case cases[] = {
        {0, 4, 0, {"0", "1", "2", "3", "4"}},
        {-1, 9, 3, {"0.0", "2.5", "5.0", "7.5", "-1.0", "9.0"}},
        {0, 30, 0, {"0", "5", "10", "15", "20", "25", "30"}},
        {0, 1.5, 1, {"0.00", "0.25", "0.50", "0.75", "1.00", "1.25", "1.50"}},
        {-50, 250, 0, {"0", "50", "100", "150", "200", "-50", "250"}},
        {0, 2000, 0, {"0", "500", "1000", "1500", "2000"}},
    };
    for (const Case& c : cases) {
        const PlotPicture pic = ValueAxisLayout(ValueAxis(c.lower, c.upper, 2000, c.kind), m_fm);
        EXPECT_EQ(Texts(pic), c.labels) << c.lower << ".." << c.upper;
    }
}

TEST_F(PlotTest, PercentAxisOnTwoHundredUnits)
{
    const AxisDrawParams a = ValueAxis(0, 100, 200, 2);
    const PlotPicture pic = ValueAxisLayout(a, m_fm);
    EXPECT_EQ(Texts(pic), (QStringList{"0%", "25%", "50%", "75%", "100%"}));
    // The range carries 1e-9 more than 100: zero lies one unit above the bottom.
    const int z = a.ptStart.y() - 1;
    ASSERT_GE(pic.size(), 4u);
    EXPECT_EQ(pic[0], (PlotItem{PlotItem::Line, {100, 250}, {100, 50}, QString()}));
    EXPECT_EQ(pic[1], (PlotItem{PlotItem::Line, {100, z}, {95, z}, QString()}));
    EXPECT_EQ(pic[2].a, QPoint(100 - m_fm.horizontalAdvance("0%") - 5, z - m_fm.height() / 2));
    EXPECT_EQ(pic[3], (PlotItem{PlotItem::DottedLine, {100, z}, {600, z}, QString()}));
    EXPECT_EQ(Count(pic, PlotItem::DottedLine), 4); // 0, 25, 50, 75; none at the ends
    // The upper end's tick stands at the top.
    EXPECT_EQ(pic[pic.size() - 2], (PlotItem{PlotItem::Line, {100, 50}, {95, 50}, QString()}));
}

TEST_F(PlotTest, ValueAxisWithLittleRoomOrNoScale)
{
    // Doubling stops once the step passes the range: only the zero label.
    EXPECT_EQ(Texts(ValueAxisLayout(ValueAxis(0, 100, 10, 2), m_fm)), QStringList{"0%"});

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [lo, hi] : {std::pair{nan, 1.0}, {0.0, nan}, {0.0, inf}, {-inf, 0.0}, {5.0, 5.0}, {6.0, 5.0}})
        EXPECT_TRUE(ValueAxisLayout(ValueAxis(lo, hi, 200, 0), m_fm).empty()) << lo << ".." << hi;

    // Far above zero: the ticks out of sight are passed over.
    const PlotPicture far = ValueAxisLayout(ValueAxis(1e12, 1e12 + 1, 400, 1), m_fm);
    EXPECT_LT(Texts(far).size(), 30);
}

TEST_F(PlotTest, BandIsClippedToTheGraph)
{
    const AxisDrawParams a = ValueAxis(0, 100, 200, 2);
    CRectL band;
    ASSERT_TRUE(ValueBandRect(a, 20, 60, band));
    EXPECT_EQ(band.left, 100);
    EXPECT_EQ(band.right, 600);
    EXPECT_EQ(band.top, 250 - 2 * 60);
    EXPECT_EQ(band.bottom, 250 - 2 * 20);
    ASSERT_TRUE(ValueBandRect(a, 50, 500, band));
    EXPECT_EQ(band.top, 50); // above the graph: cut at its top
    ASSERT_TRUE(ValueBandRect(a, -40, -20, band));
    EXPECT_EQ(band.top, 250); // below it: flat at its bottom edge
    EXPECT_EQ(band.bottom, 250);
    EXPECT_FALSE(ValueBandRect(ValueAxis(5, 5, 200, 2), 1, 2, band));
    EXPECT_FALSE(ValueBandRect(a, std::nan(""), 2, band));
}

TEST_F(PlotTest, TimeAxisTicksAndUnits)
{
    struct Case {
        int seconds;
        int offset;
        QStringList labels;
        int step; // seconds between ticks
    };
    const Case cases[] = {
        {300, 0, {"0", "1", "2", "3", "4", "5", "min"}, 60},
        {150, 0, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "130", "140", "150", "sec"}, 10},
        {12, 0, {"0", "5", "10", "sec"}, 5},
        {300, 30, {"0", "1", "2", "3", "4", "min"}, 60},
    };
    CRectL r{75, 20, 975, 320};
    for (const Case& c : cases) {
        AxisDrawParams a;
        a.ptStart = {r.left, r.bottom};
        a.ptEnd = {r.right, r.bottom};
        a.pGraphRect = &r;
        a.nSpan = c.seconds;
        a.nStartOffset = c.offset;
        const PlotPicture pic = RecordTimeAxisLayout(a, m_fm);
        EXPECT_EQ(Texts(pic), c.labels) << c.seconds;
        // Ticks: a grid line from the top down to the axis at each tick.
        int n = 0;
        for (const PlotItem& it : pic)
            if (it.kind == PlotItem::DottedLine) {
                EXPECT_EQ(it.a.x(), (n * c.step + c.offset) * r.Width() / c.seconds + r.left) << c.seconds;
                EXPECT_EQ(it.a.y(), r.top);
                ++n;
            }
    }
}

TEST_F(PlotTest, TimeAxisOverADayOnAPrinterWideGraph)
{
    CRectL r{300, 100, 40300, 5000}; // 40,000 units: 86,400 x 40,000 passes 32 bits
    AxisDrawParams a;
    a.ptStart = {r.left, r.bottom};
    a.ptEnd = {r.right, r.bottom};
    a.pGraphRect = &r;
    a.nSpan = 86400;
    std::vector<int> xs;
    for (const PlotItem& it : RecordTimeAxisLayout(a, m_fm))
        if (it.kind == PlotItem::DottedLine)
            xs.push_back(it.a.x());
    ASSERT_GT(xs.size(), 2u);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_GE(xs.front(), r.left);
    EXPECT_LE(xs.back(), r.right);
}

CurveDrawParams SmallCurve(const double* light, const double* radius, int n, int kind)
{
    CurveDrawParams p;
    p.pLightLevel = light;
    p.pMeanRadius = radius;
    p.nCurveKind = kind;
    p.bRaw = 1;
    p.rect = {10, 20, 110, 220};
    p.nPoints = n;
    p.nSpan = 4;
    p.dRangeUpper = 40;
    p.dRangeLower = 0;
    return p;
}

TEST(CurveVerticesTest, PointsOfARawCurve)
{
    const double light[] = {0, 9, 18, 27, 36};
    const CurveVertices v = CurvePolylineVertices(SmallCurve(light, light, 5, CURVE_LIGHT_RAW));
    ASSERT_EQ(v.polylines.size(), 1u);
    // The 1e-5 guard of the scale puts every value just above its unit.
    EXPECT_EQ(v.polylines[0], (std::vector<QPoint>{{10, 219}, {35, 174}, {60, 129}, {85, 84}, {110, 39}}));
    EXPECT_TRUE(v.labels.empty());

    // The mean radius as stored with the raw flag; the percent kind normalises.
    CurveDrawParams p = SmallCurve(light, light, 5, CURVE_RADIUS_RAW);
    EXPECT_EQ(CurvePolylineVertices(p).polylines, v.polylines);
    p = SmallCurve(light, light, 5, CURVE_LIGHT_PERCENT);
    p.dLevel1 = 9;
    p.dLevel2 = 45;
    p.dRangeUpper = 100;
    const std::vector<QPoint> percent = CurvePolylineVertices(p).polylines.at(0);
    EXPECT_EQ(percent[1].y(), 219); // 0 %
    EXPECT_EQ(percent[4].y(), 70);  // 74.99998 %
}

TEST(CurveVerticesTest, ValuesThatAreNotFiniteBreakTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double light[] = {0, 9, nan, 27, 36, inf, 18};
    const CurveVertices v = CurvePolylineVertices(SmallCurve(light, light, 7, CURVE_LIGHT_RAW));
    ASSERT_EQ(v.polylines.size(), 3u);
    EXPECT_EQ(v.polylines[0].size(), 2u);
    EXPECT_EQ(v.polylines[1].size(), 2u);
    EXPECT_EQ(v.polylines[2].size(), 1u);

    // A zero span or no scale draws nothing.
    CurveDrawParams p = SmallCurve(light, light, 2, CURVE_LIGHT_RAW);
    p.nSpan = 0;
    EXPECT_TRUE(CurvePolylineVertices(p).polylines.empty());
    p = SmallCurve(light, light, 2, CURVE_LIGHT_RAW);
    p.dRangeUpper = inf;
    EXPECT_TRUE(CurvePolylineVertices(p).polylines.empty());
}

TEST(CurveVerticesTest, OrdinalsInTheMonochromeMode)
{
    const double light[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    CurveDrawParams p = SmallCurve(light, light, 9, CURVE_LIGHT_RAW);
    p.nSpan = 8;
    p.nOrdinal = 2;
    p.nColorMode = 0;
    const CurveVertices v = CurvePolylineVertices(p);
    ASSERT_EQ(v.labels.size(), 2u); // at points 3 and 6; point 0 only moves the pen
    EXPECT_EQ(v.labels[0].pt, v.polylines[0][3]);
    EXPECT_EQ(v.labels[1].pt, v.polylines[0][6]);
    EXPECT_EQ(v.labels[0].text, QString("2"));
    p.nColorMode = 1;
    EXPECT_TRUE(CurvePolylineVertices(p).labels.empty());
}

TEST(CurveVerticesTest, ADayOfPointsOnAPrinterWideRectangle)
{
    const int n = 345600;
    std::vector<double> light(n, 20.0);
    CurveDrawParams p = SmallCurve(light.data(), light.data(), n, CURVE_LIGHT_RAW);
    p.rect = {10, 20, 20010, 5000};
    p.nSpan = n;
    const CurveVertices v = CurvePolylineVertices(p);
    ASSERT_EQ(v.polylines.size(), 1u);
    const std::vector<QPoint>& poly = v.polylines[0];
    EXPECT_TRUE(std::is_sorted(poly.begin(), poly.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); }));
    EXPECT_EQ(poly.back().x(), 10 + int(int64_t(n - 1) * 20000 / n));
}

TEST(RawSamplesTest, FourSamplesMakeAPoint)
{
    std::vector<uint16_t> s(3203);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = uint16_t(1000 + i);
    std::vector<double> light, radius;
    ASSERT_EQ(RawSamplesToPoints(s.data(), int(s.size()), light, radius), 800);
    EXPECT_EQ(light[0], 1001.0); // (1000 + 1001 + 1002 + 1003) / 4, whole
    EXPECT_EQ(light[799], 1000.0 + 4 * 799 + 1);
    for (double r : radius)
        EXPECT_TRUE(std::isfinite(r) && r >= 0);
    EXPECT_EQ(RawSamplesToPoints(s.data(), 3, light, radius), 0);
    EXPECT_EQ(RawSamplesToPoints(nullptr, 8, light, radius), 0);

    // Drawn raw, the mean radius is the ratio of the two arrays.
    const double l[] = {2, 4}, r[] = {1, 1};
    CurveDrawParams p;
    p.nCurveKind = CURVE_RADIUS_RAW;
    p.bRaw = 1;
    p.rect = {0, 0, 1600, 100};
    p.nSpan = 1;
    p.dRangeUpper = 1;
    p.dRangeLower = 0;
    const CurveVertices v = RawPointVertices(p, l, r, 2);
    ASSERT_EQ(v.polylines.size(), 1u);
    EXPECT_EQ(v.polylines[0], (std::vector<QPoint>{{0, 49}, {2, 74}}));
}

// A dense polyline drawn with every vertex and merged by pixel column.
void ExpectSamePixels(const std::vector<QPoint>& all, const QString& name, bool bFewer)
{
    std::vector<QPoint> merged = all;
    MergePixelColumns(merged);
    if (bFewer) {
        EXPECT_LT(merged.size(), all.size()) << name.toStdString();
    }
    QImage a(900, 320, QImage::Format_RGB32), b(900, 320, QImage::Format_RGB32);
    for (auto [image, poly] : {std::pair{&a, &all}, {&b, &merged}}) {
        image->fill(Qt::white);
        QPainter p(image);
        p.setPen(MakePen(Qt::blue, 1));
        p.drawPolyline(poly->data(), int(poly->size()));
    }
    EXPECT_EQ(a, b) << name.toStdString();
    if (bFewer)
        SaveForReview(b, QStringLiteral("merge_") + name);
}

TEST(MergeTest, MergedColumnsCoverTheSamePixels)
{
    struct Case {
        const char* name;
        std::function<int(int)> y; // of vertex j; x = j / perColumn
        int perColumn;
        int n;
    };
    uint32_t seed = 1;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    std::vector<int> walk(20000);
    int y = 150;
    for (int& w : walk)
        w = y = std::clamp(y + (random(61) - 30) / 6, 5, 295);
    const Case cases[] = {
        {"walk", [&](int j) { return walk[size_t(j)]; }, 37, 20000},
        {"noise", [&](int) { return 30 + random(241); }, 9, 6000},
        {"sine", [](int j) { return 150 + int(120 * std::sin(j * 0.002)); }, 400, 120000},
        {"steps", [](int j) { return (j / 500) % 2 ? 40 : 260; }, 7, 3000},
        {"zigzag", [](int j) { return 100 + (j % 2) * (j % 7) * 9 - (j % 3); }, 31, 9000},
        // The last column comes back to its lowest point at the end.
        {"end", [](int j) { return j < 40 ? 100 : (j % 2 ? 90 : 60); }, 4, 48},
    };
    for (const Case& c : cases) {
        std::vector<QPoint> all;
        for (int j = 0; j < c.n; ++j)
            all.push_back({5 + j / c.perColumn, c.y(j)});
        ExpectSamePixels(all, c.name, true);
    }
    // Short columns of every kind, steep and flat lines between them.
    for (int run = 0; run < 400; ++run) {
        std::vector<QPoint> all;
        int x = 5;
        const int spread = 2 + random(60);
        for (int col = 0; col < 12; ++col) {
            const int base = 20 + random(280 - spread);
            for (int k = random(24) + 1; k > 0; --k)
                all.push_back({x, base + random(spread)});
            x += 1 + random(3);
        }
        ExpectSamePixels(all, QStringLiteral("random %1").arg(run), false);
    }
}


// What a vector device strokes of polylines whose points run in x: per run
// of points on one x, that x, the first and last point (where the lines from
// and to the neighbouring columns meet it) and the span the column covers.
std::vector<std::array<int, 5>> StrokedColumns(const std::vector<std::vector<QPoint>>& polylines)
{
    std::vector<std::array<int, 5>> out;
    for (const auto& poly : polylines) {
        for (size_t i = 0, j = 0; i < poly.size(); i = j) {
            int lo = poly[i].y(), hi = lo;
            for (j = i; j < poly.size() && poly[j].x() == poly[i].x(); ++j) {
                lo = std::min(lo, poly[j].y());
                hi = std::max(hi, poly[j].y());
            }
            out.push_back({poly[i].x(), poly[i].y(), poly[j - 1].y(), lo, hi});
        }
        out.push_back({INT_MIN, 0, 0, 0, 0}); // where a polyline ends
    }
    return out;
}

// Built column by column, a curve's merged vertices are those of every
// vertex merged afterwards: with gaps, at column edges, shorter than a
// column, in every kind and on ranges that clamp its coordinates.
TEST(MergeTest, MergedValueVerticesAreTheMergedVertices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    uint32_t seed = 7;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    struct Case {
        const char* name;
        std::vector<double> values;
        int nSpan;
        int nKind = CURVE_LIGHT_RAW;
        CRectL rect = {75, 20, 925, 320};
        double lo = 0, hi = 100;
        int nOrdinal = 0, nColorMode = 1;
    };
    std::vector<double> dense(20000), gaps(20000), edges(4000), wide(3000);
    for (size_t i = 0; i < dense.size(); ++i)
        dense[i] = 50 + 30 * std::sin(double(i) * 0.001) + 20 * noise();
    gaps = dense;
    for (size_t i = 0; i < gaps.size(); i += 997)
        for (size_t k = i; k < std::min(gaps.size(), i + size_t(i % 3)); ++k)
            gaps[k] = k % 2 ? nan : inf;
    // A gap at each column's first and last point: 40 points a column.
    for (size_t i = 0; i < edges.size(); ++i)
        edges[i] = i % 40 == 0 || i % 40 == 39 || i % 400 == 1 ? nan : 50 + 40 * noise();
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = 1e12 * noise();
    const Case cases[] = {
        {"empty", {}, 100},
        {"one point", {42}, 20000},
        {"two points", {42, 43}, 20000},
        {"three points in a column", {42, 60, 10}, 20000},
        {"only gaps", {nan, nan, inf, -inf}, 4},
        {"gap between points of a column", {10, nan, 30, 20, nan, 50, 40, 45}, 20000},
        {"dense", dense, 20000},
        {"dense, over a span longer than the points", dense, 51000},
        {"dense, per cent", dense, 20000, CURVE_LIGHT_PERCENT},
        {"dense, relative", dense, 20000, CURVE_RADIUS_RELATIVE},
        {"gaps", gaps, 20000},
        {"gaps at column edges", edges, 4000},
        {"coordinates past the limit", wide, 3000},
        {"a rectangle of no width", dense, 20000, CURVE_LIGHT_RAW, {75, 20, 75, 320}},
        {"a rectangle right to left", dense, 20000, CURVE_LIGHT_RAW, {925, 20, 75, 320}},
        {"fewer points than columns", std::vector<double>(dense.begin(), dense.begin() + 500), 500},
        {"ordinals on the curve", dense, 20000, CURVE_LIGHT_RAW, {75, 20, 925, 320}, 0, 100, 3, 0},
        {"no range", dense, 20000, CURVE_LIGHT_RAW, {75, 20, 925, 320}, nan, 100},
    };
    for (const Case& c : cases) {
        CurveDrawParams p;
        p.nCurveKind = c.nKind;
        p.rect = c.rect;
        p.nPoints = int(c.values.size());
        p.nSpan = c.nSpan;
        p.dRangeLower = c.lo;
        p.dRangeUpper = c.hi;
        p.dLevel1 = 20;
        p.dLevel2 = 90;
        p.nOrdinal = c.nOrdinal;
        p.nColorMode = c.nColorMode;
        CurveVertices expected = ValueVertices(p, c.values.data());
        for (auto& poly : expected.polylines)
            MergePixelColumns(poly);
        const CurveVertices v = MergedValueVertices(p, c.values.data());
        EXPECT_EQ(v.polylines, expected.polylines) << c.name;
        EXPECT_EQ(v.labels, expected.labels) << c.name;

        // For a vector device the stroke is the union of the lines: each
        // column keeps where the lines from and to its neighbours meet it and
        // the span it covers, in at most four vertices.
        const CurveVertices vector = MergedValueVertices(p, c.values.data(), true);
        const CurveVertices every = ValueVertices(p, c.values.data());
        EXPECT_EQ(StrokedColumns(vector.polylines), StrokedColumns(every.polylines)) << c.name;
        EXPECT_EQ(vector.labels, every.labels) << c.name;
        for (const auto& poly : vector.polylines)
            for (size_t i = 0, j = 0; i < poly.size(); i = j) {
                for (j = i; j < poly.size() && poly[j].x() == poly[i].x();)
                    ++j;
                EXPECT_LE(j - i, 4u) << c.name << " x " << poly[i].x();
            }
    }
    CurveDrawParams p;
    p.nPoints = 10;
    EXPECT_TRUE(MergedValueVertices(p, nullptr).polylines.empty());
    EXPECT_TRUE(MergedValueVertices(p, nullptr, true).polylines.empty());
}

} // namespace
} // namespace zorv::test
