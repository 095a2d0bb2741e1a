/*
 * Computes a von Willebrand factor from calibration records and lays out and draws its calibration
 * plot. ChooseCalibrationSet groups the records that have a positive calibration percentage by day
 * and channel and picks one group, and DecideWillebrandStep turns that choice into the next step.
 * WillebrandSlope gives each record's scaled maximum slope, FitLine fits log slope against log
 * percentage, and WillebrandFactor inverts that line for a test slope. LayoutCalibrationPlot
 * derives all plot geometry from a rectangle and font metrics, and DrawCalibrationPlot only paints
 * that layout.
 */
#include "view/willebrandresult.h"

#include "lib/filters.h"
#include "records/listviewitems.h"
#include "res/texts.h"
#include "plot/curveparams.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zorv {
namespace {

// The axes' three decades: percentages 1 to 1000, slopes 10 to 10000.
constexpr double kDecades = 3.0;
// Serves both as the pixel height and as the target average character width in
// WillebrandFactorFont.
constexpr int kFactorFontPixels = 20;
const QString kNoValue = QStringLiteral("\u2014");

// The logarithm of a fit point, -100 where there is none.
double FitLog(double v)
{
    // log10 gives minus infinity for 0 and NaN for a negative value; both become -100 so that the
    // sums in FitLine stay finite.
    const double l = std::log10(v);
    return std::isfinite(l) ? l : -100.0;
}

// The largest slope of the curve with its point.
double MaxSlopeOf(const double* v, int nCount, int nHalf, int* pIndex)
{
    double m = 0;
    // The maximum comes back through the reference argument m.
    ListViewItems::MaxSlope(v, nCount, nHalf, m, pIndex);
    return m;
}

// Grid steps of the decades from 10^from to 10^to: 1, 2, ..., 9 of each, and the last power.
std::vector<int> DecadeSteps(int nFrom, int nTo)
{
    std::vector<int> steps;
    int power = 1;
    // Example: DecadeSteps(0, 3) gives 1 to 9, 10 to 90, 100 to 900 and then 1000, which is 28
    // values; DecadeSteps(1, 4) runs from 10 to 10000.
    for (int k = 0; k < nFrom; ++k)
        power *= 10;
    for (int d = nFrom; d < nTo; ++d, power *= 10)
        for (int m = 1; m <= 9; ++m)
            steps.push_back(m * power);
    steps.push_back(power);
    return steps;
}

bool IsPowerOfTen(int v)
{
    // Strips trailing zeros: 1000 becomes 1 and passes, 20 becomes 2 and fails, and 0 stays 0 and
    // fails.
    while (v >= 10 && v % 10 == 0)
        v /= 10;
    return v == 1;
}

} // namespace

RecordDay DayOf(const RecordTime& t) { return {int(t.year), int(t.month), int(t.day)}; }
RecordDay DayOf(const QDate& d) { return {d.year(), d.month(), d.day()}; }

CalibrationSet ChooseCalibrationSet(const std::vector<const CListDataItem*>& records, const RecordDay& test,
                                    int nTestChannel)
{
    // Counts records per (day, channel) key. std::map orders the keys by day through RecordDay's
    // <=> and then by channel, and the loop below relies on that order.
    std::map<std::pair<RecordDay, int>, int> groups;
    for (const CListDataItem* r : records)
        if (r && CalibrationPercentage(*r) > 0)
            ++groups[{DayOf(r->m_timeRecord), int(r->m_nChannel)}];

    CalibrationSet own, any;
    for (const auto& [key, nCount] : groups) {
        const auto& [day, nChannel] = key;
        // Groups smaller than kWillebrandSetSize or dated after the test are skipped; a group on
        // the test's own day passes.
        if (nCount < kWillebrandSetSize || day > test)
            continue;
        const CalibrationSet set{true, day, nChannel, nCount};
        // The map runs by day, then channel: a later day replaces, a higher
        // channel of the same day does not.
        if (nChannel == nTestChannel)
            own = set;
        // The strict > keeps the first channel met on a day, which is the lowest. Example: sets on
        // day D on channels 1 and 2, with a test on channel 3, leave own unfound and give channel
        // 1 of day D.
        if (!any.bFound || day > any.day)
            any = set;
    }
    // The test's own channel wins even when another channel has a later set.
    return own.bFound ? own : any;
}

bool IsInCalibrationSet(const CListDataItem& r, const CalibrationSet& set)
{
    // Uses the same conditions as the grouping above, so on unchanged records it picks out exactly
    // the records counted in nCount.
    return set.bFound && CalibrationPercentage(r) > 0 && DayOf(r.m_timeRecord) == set.day &&
           r.m_nChannel == set.nChannel;
}

WillebrandStep DecideWillebrandStep(const CalibrationSet& set, const RecordDay& test, const RecordDay& today)
{
    // Example: a set from yesterday with a test of today gives AskRecordToday, and a set from two
    // days before a test taken yesterday gives AskUseOther.
    const bool bTestToday = test == today;
    if (!set.bFound)
        return bTestToday ? WillebrandStep::NoSetToday : WillebrandStep::NoSet;
    if (set.day == test)
        return WillebrandStep::Compute;
    return bTestToday ? WillebrandStep::AskRecordToday : WillebrandStep::AskUseOther;
}

bool WillebrandSlope(const CListDataItem& r, const WillebrandSlopeParams& p, double& dScaled)
{
    dScaled = 0;
    const EvalRange e = EvaluationRange(r, false);
    if (e.nLength < 1)
        return false;
    // Half-intervals are multiplied by 4 before they become MaxSlope's half-widths; the defaults
    // of 10 and 3 give 40 and 12.
    const int h1 = 4 * p.nHalfInterval1;
    const int h2 = 4 * p.nHalfInterval2;
    const int n = r.m_nPoints;
    double m = 0;
    if (p.bSmoothing) {
        // Sections of their own: a slope depends on its record alone.
        CBiquad level, fluctuation;
        // Both sections get the same low-pass design, so the level and the radius-times-level
        // product are delayed alike. Their quotient q / l is then a level-weighted, smoothed mean
        // radius.
        level.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
        fluctuation.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
        const double l0 = r.m_pLightLevel[0];
        // Feeding the first sample repeatedly brings the output near the first value instead of
        // rising from the filters' initial state.
        for (int k = 0; k < kWillebrandPriming; ++k) {
            level.ProcessSample(l0);
            fluctuation.ProcessSample(r.m_pMeanRadius[0] * l0);
        }
        // The whole record is filtered, not only the evaluation range, so the filters have run
        // over the earlier points by e.nStart.
        std::vector<double> curve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double l = level.ProcessSample(r.m_pLightLevel[i]);
            const double q = fluctuation.ProcessSample(r.m_pMeanRadius[i] * r.m_pLightLevel[i]);
            curve[size_t(i)] = p.bOnRadius ? q / l : l;
        }
        const double* c = curve.data() + e.nStart;
        int nAt = 0;
        MaxSlopeOf(c, e.nLength, h1, &nAt);
        // Around the first maximum, kept inside the curve (a first pass
        // without a rise finds its maximum at point 0).
        const int nFirst = std::clamp(nAt - h1, 0, e.nLength - 1);
        // Example: with nAt 100, h1 40 and e.nLength 500 the window starts at 60 and is 81 points
        // long. With nAt 480 it starts at 440 and is cut to 60 points.
        const int nLength = std::min(2 * h1 + 1, e.nLength - nFirst);
        m = MaxSlopeOf(c + nFirst, nLength, h2, nullptr);
    } else {
        const double* c = (p.bOnRadius ? r.m_pMeanRadius : r.m_pLightLevel) + e.nStart;
        m = MaxSlopeOf(c, e.nLength, h1, nullptr);
    }
    // Example: a maximum of 0.5 gives s = 2, which becomes 20 on the radius or 0.2 on the light
    // level.
    const double s = m * 4.0;
    dScaled = p.bOnRadius ? s * 10 : s / 10;
    return true;
}

bool FitLine(const std::vector<CalibrationPoint>& points, double& b, double& a)
{
    const double n = double(points.size());
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (const CalibrationPoint& pt : points) {
        const double x = FitLog(pt.dPercentage);
        const double y = FitLog(pt.dSlope);
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    // d equals -n times the squared spread of x about its mean, so it is 0 only when every x is
    // the same. The test below measures it against n·sxx so that rounding alone does not count as
    // a spread.
    const double d = sx * sx - n * sxx;
    b = 0;
    a = n > 0 ? sy / n : 0;
    // One percentage only (or none): the points give no slope of a line.
    if (points.empty() || !(std::fabs(d) > 1e-12 * std::max(1.0, n * sxx)))
        return false;
    // Example: the points (10 %, 100) and (100 %, 1000) give x 1 and 2 and y 2 and 3, so d = -1, b
    // = 1 and a = 1.
    b = (sx * sy - n * sxy) / d;
    a = (sy - sx * b) / n;
    return std::isfinite(a) && std::isfinite(b);
}

double WillebrandFactor(double dTestSlope, double b, double a)
{
    // The negated comparisons also catch NaN, because a NaN test slope fails dTestSlope > 0.
    if (!(dTestSlope > 0) || !(b != 0) || !std::isfinite(b) || !std::isfinite(a))
        return std::nan("");
    // Inverts log10(slope) = a + b log10(f). Example with a = 1 and b = 1: a test slope of 316 has
    // the logarithm 2.5, so f = 10^1.5 ≈ 31.6.
    const double f = std::pow(10.0, (std::log10(dTestSlope) - a) / b);
    return std::isfinite(f) ? f : std::nan("");
}

QString WillebrandValueText(double v, int nDecimals)
{
    return std::isfinite(v) ? FormatFixed(v, nDecimals) : kNoValue;
}

QFont WillebrandFactorFont(const QFont& base)
{
    QFont f(base);
    f.setPixelSize(kFactorFontPixels);
    f.setBold(true);
    f.setStretch(QFont::Unstretched);
    // The width is measured unstretched, and stretch is a percentage of it. Example: an average
    // width of 16 pixels gives 125, which widens the glyphs towards 20. The clamp keeps the value
    // in QFont's range of 1 to 4000.
    const int nWidth = QFontMetrics(f).averageCharWidth();
    if (nWidth > 0 && nWidth != kFactorFontPixels)
        f.setStretch(std::clamp(int(std::lround(100.0 * kFactorFontPixels / nWidth)), 1, 4000));
    return f;
}

CalibrationPlotLayout LayoutCalibrationPlot(const QRect& rect, const QFontMetrics& fm, const CalibrationPlotData& d)
{
    CalibrationPlotLayout out;
    out.rect = rect;
    const int cw = fm.averageCharWidth();
    const int lh = fm.lineSpacing();
    const int left = rect.left();
    const int top = rect.top();
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    // Margins are counted in character widths and line heights: 7 characters left of the axes and
    // 3 to their right, 2 lines above and 2 below.
    const int x0 = left + 7 * cw;
    const int y0 = top + 2 * lh;
    const int W = rect.width() - 10 * cw;
    const int H = rect.height() - 4 * lh;
    out.nRadius = lh / 3;
    // X maps the decades 0 to 3 of the percentage axis onto x0 to x0+W, and Y maps 0 to 3 upwards
    // from y0+H, so callers pass log10(slope) - 1. Example: a slope of 1000 lies two thirds of the
    // way up.
    auto X = [&](double decades) { return TruncToInt(x0 + decades / kDecades * W); };
    auto Y = [&](double decades) { return TruncToInt(y0 + H - decades / kDecades * H); };

    out.labels.push_back({QPoint(left, top), LoadText(IDS_WILLEBRAND_MAX_SLOPE)});
    const QString axis = LoadText(IDS_FACTOR_AXIS);
    out.labels.push_back({QPoint(right - fm.horizontalAdvance(axis), bottom - fm.height()), axis});

    for (int p : DecadeSteps(0, 3)) {
        const int x = X(std::log10(double(p)));
        out.grid.emplace_back(x, y0, x, y0 + H);
        if (IsPowerOfTen(p)) {
            // Centred under the line, on its top.
            const QString t = QString::number(p);
            out.labels.push_back({QPoint(x - fm.horizontalAdvance(t) / 2, y0 + H + 4), t});
        }
    }
    for (int s : DecadeSteps(1, 4)) {
        const int y = Y(std::log10(double(s)) - 1);
        out.grid.emplace_back(x0, y, x0 + W, y);
        if (IsPowerOfTen(s)) {
            // Right-aligned before the axis, on the baseline.
            const QString t = QString::number(s);
            out.labels.push_back({QPoint(x0 - 4 - fm.horizontalAdvance(t), y - fm.ascent()), t});
        }
    }

    const double a = d.dFitIntercept;
    const double b = d.dFitSlope;
    // FitLine can fit two points, but the plot draws the line and the test path only for three or
    // more.
    const bool bLine = d.points.size() > 2 && b != 0 && std::isfinite(a) && std::isfinite(b);
    if (bLine) {
        double xs[2] = {0, kDecades};
        double ys[2];
        for (int k = 0; k < 2; ++k) {
            // The line is clipped to y 1 to 4, which are slopes 10 to 10000: an end outside that
            // range moves along the line to the edge. Example: a = 0.5 and b = 1 give y 0.5 at x
            // 0, which moves to x 0.5, y 1.
            ys[k] = a + b * xs[k];
            if (!(ys[k] >= 1)) {
                ys[k] = 1;
                xs[k] = (1 - a) / b;
            } else if (ys[k] > 4) {
                ys[k] = 4;
                xs[k] = (4 - a) / b;
            }
        }
        out.bFit = std::isfinite(xs[0]) && std::isfinite(xs[1]);
        if (out.bFit)
            out.fit = QLine(X(xs[0]), Y(ys[0] - 1), X(xs[1]), Y(ys[1] - 1));
        // log10 of a NaN or non-positive test slope is not finite, and it fails the range test, so
        // no test path is drawn.
        const double w = std::log10(d.dTestSlope);
        const double xt = (w - a) / b;
        if (w >= 1 && w <= 4 && std::isfinite(xt)) {
            out.bTest = true;
            const int x = X(xt);
            const int y = Y(w - 1);
            out.test[0] = QPoint(x0, y);
            out.test[1] = QPoint(x, y);
            out.test[2] = QPoint(x, y0 + H);
        }
    }
    for (const CalibrationPoint& pt : d.points) {
        // Points with a percentage or slope of 0 or below have no logarithm and get no circle,
        // although FitLine counts them at -100.
        const double lp = std::log10(pt.dPercentage);
        const double ls = std::log10(pt.dSlope);
        if (std::isfinite(lp) && std::isfinite(ls))
            out.circles.emplace_back(X(lp), Y(ls - 1));
    }
    return out;
}

void DrawCalibrationPlot(QPainter& dc, const QRect& rect, const CalibrationPlotData& d)
{
    const CalibrationPlotLayout l = LayoutCalibrationPlot(rect, QFontMetrics(dc.font(), dc.device()), d);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // The drawing order sets the stacking: background, grid, labels, fit line, test path, and
    // circles last over the line.
    dc.fillRect(rect, Qt::white);
    dc.setPen(MakePen(QColor(200, 200, 200), 1));
    for (const QLine& line : l.grid)
        dc.drawLine(line);
    for (const PlotText& t : l.labels)
        DrawTextTopLeft(dc, t.pt, t.text);
    const QPen line = MakePen(QColor(0, 128, 0), 3);
    dc.setPen(line);
    if (l.bFit)
        dc.drawLine(l.fit);
    if (l.bTest) {
        dc.setPen(MakePen(QColor(0, 0, 255), 2));
        dc.drawPolyline(l.test, 3);
    }
    // Filled white, as a fresh device's brush fills them.
    dc.setPen(line);
    dc.setBrush(Qt::white);
    for (const QPoint& c : l.circles)
        dc.drawEllipse(c, l.nRadius, l.nRadius);
    dc.restore();
}

} // namespace zorv
