/*
 * Computes what the signal pane draws (its graph ranges, time-axis plan and smoothed curve pieces)
 * apart from any painter, then paints it. DrawTimeAxis plans through PlanTimeAxis, measuring texts
 * with the painter's font metrics. DrawSmoothedCurve draws the pieces from SmoothedCurvePolyline.
 * DrawPaneValueAxis hands its parameters on to the plot routines' DrawValueAxis. UpdateSignalRange
 * changes a SignalRange that the caller keeps from paint to paint.
 */
#include "plot/signalplot.h"

#include "lib/filters.h"
#include "lib/trunctoint.h"
#include "plot/plotroutines.h"
#include "res/texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zorv {

void DrawTextAt(QPainter& dc, int x, int y, const QString& text)
{
    // drawText places text by its baseline, so adding the ascent puts the text's top at y.
    dc.drawText(x, y + dc.fontMetrics().ascent(), text);
}

void DrawPaneValueAxis(QPainter& dc, const SignalAxisParams& s)
{
    // p.pGraphRect points at this local, which only has to live until DrawValueAxis returns.
    const CRectL rc{s.rcGraph.left, s.rcGraph.top, s.rcGraph.right, s.rcGraph.bottom};
    AxisDrawParams p;
    p.ptStart = s.ptStart;
    p.ptEnd = s.ptEnd;
    p.nLabelKind = s.nLabelKind;
    p.pGraphRect = &rc;
    p.nTickLength = s.nTickLength;
    p.dUpper = s.dUpper;
    p.dLower = s.dLower;
    DrawValueAxis(&dc, &p);
}

bool UpdateSignalRange(SignalRange& range, double dMax, double dMin, bool bCalibrated,
                       const SignalGraphLimits& limits)
{
    bool bRecomputed = false;
    if (std::isfinite(dMax) && std::isfinite(dMin)) {
        // Clamping the extremes to 0 keeps 0 inside the range. For example, max 40 and min 5
        // become 40 and 0, giving mid 20 and half 20, so upper 45 and lower -5. The span of 50
        // picks step 10, and the range becomes 50 to -10.
        dMax = std::max(dMax, 0.0);
        dMin = std::min(dMin, 0.0);
        if (range.dUpper < dMax || range.dLower > dMin) {
            const double mid = (dMax + dMin) / 2;
            const double half = (dMax - dMin) / 2;
            double upper = mid + 1.25 * half;
            double lower = mid - 1.25 * half;
            const double span = upper - lower;
            const double step = span <= 10 ? 1 : span <= 100 ? 10 : 100;
            range.dUpper = (std::trunc(upper / step) + 1) * step;
            range.dLower = (std::trunc(lower / step) - 1) * step;
            bRecomputed = true;
        }
    }
    // The calibrated limits are applied on every call, whether or not the range was recomputed, so
    // they also override a kept range.
    if (bCalibrated) {
        range.dUpper = std::max(range.dUpper, limits.dMinUpper);
        range.dLower = std::min(range.dLower, limits.dMaxLower);
        if (limits.bZeroLower)
            range.dLower = 0;
    }
    return bRecomputed;
}

TimeAxisPlan PlanTimeAxis(const SignalAxisParams& p, const TextWidthFn& textWidth)
{
    TimeAxisPlan plan;
    const int x0 = p.ptStart.x();
    const int y0 = p.ptStart.y();
    const int x1 = p.ptEnd.x();
    const int t0 = p.nTimeFrom;
    const int t1 = p.nTimeTo;
    const int span = t1 - t0;
    const int t = p.nTickLength;

    if (span < 20) {
        plan.nStep = 5;
        plan.nMultiplier = 5;
        plan.nUnitTextId = IDS_TIME_SEC;
    } else if (span < 180) {
        plan.nStep = 10;
        plan.nMultiplier = 10;
        plan.nUnitTextId = IDS_TIME_SEC;
    } else {
        plan.nStep = 60;
        plan.nMultiplier = 1;
        plan.nUnitTextId = IDS_TIME_MIN;
    }

    if (span > 0) {
        // The width is measured once, for the label at the span's end. The step then doubles until
        // that label fits in 0.6 of a step's pixel room, stopping once the step exceeds the span.
        const int w = textWidth(QString::number(span / plan.nStep * plan.nMultiplier));
        while (w > 0.6 * (x1 - x0) * plan.nStep / span) {
            plan.nStep *= 2;
            plan.nMultiplier *= 2;
            if (plan.nStep > span)
                break;
        }
    }

    plan.bZeroTick = t0 == 0;
    if (span > 0) {
        // The first tick is the first multiple of the step after t0, so t0 itself gets no tick
        // here; a 0 tick comes only through bZeroTick. Using int64_t keeps o * (x1 - x0) from
        // overflowing.
        for (int64_t time = (t0 / plan.nStep + 1) * int64_t(plan.nStep);; time += plan.nStep) {
            const int64_t o = time - t0;
            if (o > t1)
                break;
            const int64_t x = x0 + o * (x1 - x0) / span;
            if (x > x1)
                break;
            // For example, in minutes (step 60, multiplier 1), time 120 is labelled 2.
            plan.ticks.push_back({static_cast<int>(x), static_cast<int>((t0 + o) * plan.nMultiplier / plan.nStep)});
        }
    }

    // The unit text sits right of the axis end, past the width of the last whole-step label plus
    // the tick length.
    const int64_t last = int64_t(t1 / plan.nStep) * plan.nStep;
    const int wLast = textWidth(QString::number((t0 + last) * plan.nMultiplier / plan.nStep));
    plan.ptUnit = QPoint(x1 + wLast + t, y0 + t);
    return plan;
}

void DrawTimeAxis(QPainter& dc, const SignalAxisParams& p)
{
    const QFontMetrics fm = dc.fontMetrics();
    const TimeAxisPlan plan = PlanTimeAxis(p, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    const int x0 = p.ptStart.x();
    const int y0 = p.ptStart.y();
    const int t = p.nTickLength;

    dc.drawLine(p.ptStart, p.ptEnd);
    if (plan.bZeroTick) {
        dc.drawLine(x0, y0, x0, y0 + t);
        DrawTextAt(dc, x0, y0 + t, QStringLiteral("0"));
    }
    // The entry pen is restored after each dotted grid line, so the tick is drawn in the caller's
    // pen.
    const QPen entryPen = dc.pen();
    const QPen dotted(Qt::black, 1, Qt::DotLine);
    for (const TimeAxisTick& tick : plan.ticks) {
        dc.setPen(dotted);
        dc.drawLine(tick.x, p.rcGraph.top, tick.x, y0);
        dc.setPen(entryPen);
        dc.drawLine(tick.x, y0, tick.x, y0 + t);
        DrawTextAt(dc, tick.x, y0 + t, QString::number(tick.nLabel));
    }
    DrawTextAt(dc, plan.ptUnit.x(), plan.ptUnit.y(), LoadText(plan.nUnitTextId));
}

std::vector<QPolygon> SmoothedCurvePolyline(const SmoothedCurveParams& p)
{
    std::vector<QPolygon> pieces;
    const int n = p.nPoints;
    if (n <= 0 || !p.pLightLevel || !p.pMeanRadius)
        return pieces;

    CBiquad light; // the light level
    CBiquad product; // light level x mean radius
    light.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
    product.DesignLowPass(4.0, 0.12, FILTER_BESSEL);

    // An index outside 0..n-1 falls back to the last point.
    const int first = (p.nFirst >= 0 && p.nFirst < n) ? p.nFirst : n - 1;
    const int last = (p.nLast >= 0 && p.nLast < n) ? p.nLast : n - 1;
    const double scaleX =
        p.nLast != p.nFirst ? double(p.rc.right - p.rc.left) / double(p.nLast - p.nFirst) : 0.0;
    const bool bLight = p.nKind == SMOOTHED_LIGHT_PERCENT || p.nKind == SMOOTHED_LIGHT_RAW;

    // Each call advances the filters, so the lambda must be called exactly once per point, in
    // order. The radius value is the smoothed light-weighted mean: filtered light times radius
    // over filtered light.
    auto value = [&](int i) {
        if (bLight)
            return light.ProcessSample(p.pLightLevel[i]);
        const double b = product.ProcessSample(p.pMeanRadius[i] * p.pLightLevel[i]);
        return b / light.ProcessSample(p.pLightLevel[i]);
    };
    // Forty samples of the first point let the filters settle at its value, so the curve does not
    // rise from zero.
    for (int k = 0; k < 40; ++k)
        value(first);

    // scaleY is negative, which maps dUpper to rc.top. The 1e-5 keeps equal bounds from dividing
    // by zero.
    const double scaleY = (p.rc.top - p.rc.bottom) / (p.dUpper - p.dLower + 1e-5);
    const double offset = p.rc.top - scaleY * p.dUpper;

    QPolygon piece;
    auto endPiece = [&]() {
        if (!piece.isEmpty())
            pieces.push_back(std::move(piece));
        piece = QPolygon();
    };
    for (int i = first; i <= last; ++i) {
        double v = value(i);
        if (p.nKind == SMOOTHED_LIGHT_PERCENT)
            v = (v - p.dCheckLevel) / (p.dWaterLevel - p.dCheckLevel + 1e-5) * 100;
        else if (p.nKind == SMOOTHED_RADIUS_RELATIVE)
            v = v / (p.dCheckLevel + 1e-5);
        const double y = scaleY * v + offset;
        // A value that cannot be placed, such as 0/0 when the filtered light is zero, closes the
        // current piece.
        if (!std::isfinite(y)) {
            endPiece();
            continue;
        }
        piece << QPoint(TruncToInt(p.rc.left + (i - first) * scaleX), TruncToInt(y));
    }
    endPiece();
    return pieces;
}

void DrawSmoothedCurve(QPainter& dc, const SmoothedCurveParams& p)
{
    // A lone vertex only moves the pen, as the first vertex of every piece does.
    for (const QPolygon& piece : SmoothedCurvePolyline(p))
        if (piece.size() > 1)
            dc.drawPolyline(piece);
}

} // namespace zorv
