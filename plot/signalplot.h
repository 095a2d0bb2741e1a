#pragma once
// Plot routines of the channel window's signal pane: the value range of its
// two graphs, its time axis and its smoothed curve. Each rule is a function of
// its own, apart from the painting, so that it can be checked on its own.
#include "lib/numbertext.h"
#include "lib/rectl.h"
#include "res/textids.h"

#include <QPoint>
#include <QPolygon>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace zorv {

// One axis of the pane.
struct SignalAxisParams {
    QPoint ptStart;    // value axis: its lower end; time axis: its left end
    QPoint ptEnd;      // value axis: its upper end; time axis: its right end
    int nTimeFrom = 0; // time axis: seconds after the check point
    int nTimeTo = 0;
    int nLabelKind = 0; // value axis: LABEL_*
    CRectL rcGraph; // grid lines run across it
    int nTickLength = 5;
    double dUpper = 0; // value axis: the value at the upper end
    double dLower = 0;
};

// Draws a text with its top-left corner at (x, y).
void DrawTextAt(QPainter& dc, int x, int y, const QString& text);

// ---- Value axis ----------------------------------------------------------

// The value axis with its grid and labels, drawn as the curve window draws its
// value axes (DrawValueAxis of the plot routines).
void DrawPaneValueAxis(QPainter& dc, const SignalAxisParams& p);

// ---- Value range ---------------------------------------------------------

// The range of one graph, kept from paint to paint; 0 to 0 at the start of a recording.
struct SignalRange {
    double dUpper = 0;
    double dLower = 0;
};

// What the calibrated display always shows of a graph.
struct SignalGraphLimits {
    double dMinUpper;  // the upper bound is at least this
    double dMaxLower;  // the lower bound is at most this
    bool bZeroLower;   // the lower bound is then set to 0
};
inline constexpr SignalGraphLimits LIGHT_GRAPH_LIMITS{100.0, -20.0, false};
inline constexpr SignalGraphLimits RADIUS_GRAPH_LIMITS{3.0, 0.0, true};

// Widens the stored range to hold the extremes (and 0) once they leave it,
// rounded out to whole steps of 1, 10 or 100 with a quarter of the spread as
// margin; a range that still holds them is kept. Extremes that are not finite
// leave the range as it is. Returns true when the range was computed again.
bool UpdateSignalRange(SignalRange& range, double dMax, double dMin, bool bCalibrated,
                       const SignalGraphLimits& limits);

// ---- Time axis -----------------------------------------------------------

// Width in pixels of a text in the font the axis is drawn with.
using TextWidthFn = std::function<int(const QString&)>;

struct TimeAxisTick {
    int x = 0;
    int nLabel = 0; // seconds, or whole minutes
};

// What DrawTimeAxis draws, in the pane's coordinates.
struct TimeAxisPlan {
    int nStep = 5;        // seconds between ticks
    int nMultiplier = 5;  // a tick at t is labelled t * multiplier / step
    int nUnitTextId = 0;  // "sec" or "min"
    bool bZeroTick = false; // a tick labelled 0 at the left end (time from 0)
    std::vector<TimeAxisTick> ticks; // the ticks after the time from, with grid lines
    QPoint ptUnit;        // top-left corner of the unit text
};

// Ticks every 5 s below a 20-s span, every 10 s below 180 s, else every
// minute; the step doubles while the span's label needs more than 0.6 of a
// step's room. An axis without span gets no ticks after its start.
TimeAxisPlan PlanTimeAxis(const SignalAxisParams& p, const TextWidthFn& textWidth);
// The axis line and ticks in the painter's pen, dotted black grid lines up to
// the graph's top, labels and unit in its font.
void DrawTimeAxis(QPainter& dc, const SignalAxisParams& p);

// ---- Smoothed curve ------------------------------------------------------

// Curve kinds of the pane (the view's curve kinds are others, under other names).
enum : int {
    SMOOTHED_LIGHT_PERCENT = 1,   // per cent of the range from the check-point level to the water level
    SMOOTHED_RADIUS_RELATIVE = 2, // mean radius relative to its check-point value
    SMOOTHED_LIGHT_RAW = 3,
    SMOOTHED_RADIUS_RAW = 4,
};

struct SmoothedCurveParams {
    double dUpper = 0;
    double dLower = 0;
    const double* pLightLevel = nullptr; // from the check point on
    const double* pMeanRadius = nullptr;
    double dCheckLevel = 0; // light level or mean radius at the check point
    double dWaterLevel = 0;
    int nKind = SMOOTHED_LIGHT_RAW;
    CRectL rc;
    int nPoints = 0;  // points from the array starts
    int nFirst = 0;   // the visible time window, in points
    int nLast = 0;
};

// The curve's vertices, smoothed by two 2nd-order Bessel low-pass sections
// (light, and light times mean radius for the light-weighted mean radius)
// that are primed with the first visible point. The line breaks where a value
// is not finite, so it comes in pieces.
std::vector<QPolygon> SmoothedCurvePolyline(const SmoothedCurveParams& p);
// Draws the pieces in the painter's pen.
void DrawSmoothedCurve(QPainter& dc, const SmoothedCurveParams& p);

} // namespace zorv
