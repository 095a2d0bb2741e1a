#pragma once
// The von Willebrand factor without widgets: which calibration records make
// the calibration line of a test record, the maximum slope of a record, the
// least-squares line through the logarithms of percentage and slope, the
// factor read off it, and the calibration plot on log-log axes, laid out
// apart from any painter and drawn on whatever QPainter the caller gives.
#include "channels/willebrandrecord.h"
#include "records/listdataitem.h"
#include "plot/plotroutines.h"

#include <QDate>
#include <QLine>
#include <QRect>
#include <QString>

#include <compare>
#include <vector>

class QFont;
class QFontMetrics;
class QPainter;

namespace zorv {

// Calibration records of one day and channel that make a calibration set.
constexpr int kWillebrandSetSize = 3;
// Feeds of the first point before a record's curves are smoothed.
constexpr int kWillebrandPriming = 40;

// A day as records store it; compared year, then month, then day.
struct RecordDay {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    auto operator<=>(const RecordDay&) const = default;
};
RecordDay DayOf(const RecordTime& t);
RecordDay DayOf(const QDate& d);

// The calibration set: the records used for the calibration of one day on
// one channel.
struct CalibrationSet {
    bool bFound = false;
    RecordDay day;
    int nChannel = -1;
    int nCount = 0;
};

// Among the days and channels with at least three calibration records,
// dated no later than the test: the latest on the test's channel, else the
// latest on any channel (on one day, the lower channel).
CalibrationSet ChooseCalibrationSet(const std::vector<const CListDataItem*>& records, const RecordDay& test,
                                    int nTestChannel);
// Whether the record belongs to the set.
bool IsInCalibrationSet(const CListDataItem& r, const CalibrationSet& set);

// What follows the choice of a set.
enum class WillebrandStep {
    NoSetToday,     // no set, test of today: make calibration records (32905)
    NoSet,          // no set (32904)
    Compute,        // a set of the test's day
    AskRecordToday, // a set of another day, test of today: record now or use it (32907)
    AskUseOther,    // a set of another day, test of another day: use it? (32906)
};
WillebrandStep DecideWillebrandStep(const CalibrationSet& set, const RecordDay& test, const RecordDay& today);

// How slopes are taken: the two half-intervals in seconds, the smoothing,
// and the curve (mean radius, else light level).
struct WillebrandSlopeParams {
    int nHalfInterval1 = 10;
    int nHalfInterval2 = 3;
    bool bSmoothing = true;
    bool bOnRadius = true;
};

// The scaled maximum slope of a record: four times the largest slope per
// second over its evaluation range, x 10 on the mean radius or / 10 on the
// light level. With smoothing, fresh sections primed with the first point
// smooth the whole record, and a second pass with the second half-interval
// looks again around the first maximum, inside the curve. False for a
// record with an empty evaluation range.
bool WillebrandSlope(const CListDataItem& r, const WillebrandSlopeParams& p, double& dScaled);

struct CalibrationPoint {
    double dPercentage = 0;
    double dSlope = 0; // scaled maximum slope
    bool operator==(const CalibrationPoint&) const = default;
};

// The least-squares line log10(slope) = a + b log10(percentage); a logarithm
// that is not a finite number counts as -100. False, with b = 0 and a the
// mean, when there is no point or all points have one percentage.
bool FitLine(const std::vector<CalibrationPoint>& points, double& b, double& a);

// The percentage of a test slope on the line; not a number when there is none
// (a slope of 0 or below, no line, a result that is not finite).
double WillebrandFactor(double dTestSlope, double b, double a);

// A result value as the dialog shows it; a dash when there is none.
QString WillebrandValueText(double v, int nDecimals);

// The font of the factor's label: bold, 20 pixels high and 20 wide on average.
QFont WillebrandFactorFont(const QFont& base);

// What the calibration plot shows.
struct CalibrationPlotData {
    std::vector<CalibrationPoint> points;
    double dFitSlope = 0;     // b
    double dFitIntercept = 0; // a
    double dTestSlope = 0;
};

// The plot's geometry in device units: the labels placed by their top-left
// corner, as the font's metrics place them.
struct CalibrationPlotLayout {
    QRect rect;
    std::vector<QLine> grid;
    std::vector<PlotText> labels;
    bool bFit = false;
    QLine fit;
    bool bTest = false;
    QPoint test[3]; // from the slope axis to the line, down to the percentage axis
    std::vector<QPoint> circles;
    int nRadius = 0;
};

CalibrationPlotLayout LayoutCalibrationPlot(const QRect& rect, const QFontMetrics& fm, const CalibrationPlotData& d);
// Draws the plot into the rectangle with the painter's font; leaves the
// painter as it found it.
void DrawCalibrationPlot(QPainter& dc, const QRect& rect, const CalibrationPlotData& d);

} // namespace zorv
