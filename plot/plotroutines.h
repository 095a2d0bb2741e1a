#pragma once
// The drawing routines that the graphs are built of: the value axis with its
// grid, the norm band, the time axis of the record graphs and the polyline of
// a stored curve, smoothed and normalised, with the display of raw samples.
// Each routine first computes what it draws (lines, texts, vertices) apart
// from any painter, so that the geometry can be checked on its own, and then
// paints it on whatever QPainter the caller gives.
#include "lib/numbertext.h"
#include "lib/rectl.h"
#include "lib/trunctoint.h"

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QFontMetrics;
class QPainter;

namespace zorv {

// Colours as stored and tabled: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGBRef(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
inline QColor ColorFromRef(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The curve colours by a record's colour index; 0 means none.
constexpr COLORREF kNoColor = 0xFF000000;
inline constexpr COLORREF kCurveColors[11] = {kNoColor, 0xFF0000, 0x6400,   0xFF,     0xFF00FF, 0xFFFF00,
                                              0x808080, 0x8080FF, 0x80FF80, 0xFF8080, 0xFF80FF};
constexpr int kColorSlots = 10;
// The colour a record's curves are drawn in: black without a colour.
QColor CurveColor(int nColorIndex);

// One axis to draw.
struct AxisDrawParams {
    QPoint ptStart;          // value axis: bottom end; time axis: left end
    QPoint ptEnd;            // value axis: top end (y); time axis: right end (x)
    int nTimeFrom = 0;       // read by the channel windows' time axis only
    int nTimeTo = 0;
    int nLabelKind = 0;      // 0 "%.0f", 1 "%.2f", 2 "%.0f%%", 3 "%.1f"
    const CRectL* pGraphRect = nullptr;
    int nTickLength = 5;
    double dUpper = 0;
    double dLower = 0;
    int nSpan = 0;           // seconds over the time axis's length
    int nStartOffset = 0;    // seconds from the axis start to the tick labelled 0
};

// Curve kinds of the record graphs.
enum CurveKind : int {
    CURVE_LIGHT_PERCENT = 1,
    CURVE_RADIUS_RELATIVE = 2,
    CURVE_LIGHT_RAW = 4,
    CURVE_RADIUS_RAW = 5,
    CURVE_LIGHT_WHOLE = 6,
    CURVE_RADIUS_WHOLE = 7,
};
inline bool IsLightKind(int nKind) { return nKind == 1 || nKind == 4 || nKind == 6; }

// The curves of a record from the instrument hold four points a second; an
// imported record's hold one.
constexpr int PointsPerSecond(bool bImported) { return bImported ? 1 : 4; }

// What the common ranges of the graphs are taken over: the raw values, the
// normalised ones, or the whole record as stored.
enum RangeMode : int { RANGE_RAW = 0, RANGE_PERCENT = 1, RANGE_WHOLE = 3 };
constexpr int RangeModeOf(bool bPercent, bool bWhole)
{
    return bWhole ? RANGE_WHOLE : (bPercent ? RANGE_PERCENT : RANGE_RAW);
}

// One curve to draw.
struct CurveDrawParams {
    const uint16_t* pRawData = nullptr;
    const double* pLightLevel = nullptr;
    const double* pMeanRadius = nullptr;
    double dUpperBound = 0;
    double dLowerBound = 0;
    double dFirstX = 0;
    double dLevel1 = 0;      // light: 0 % level; mean radius: its base
    double dLevel2 = 0;      // light: 100 % level
    int nCurveKind = CURVE_LIGHT_RAW;
    int bRaw = 0;            // 1: values as stored, 0: through the low-pass sections
    CRectL rect;
    int nPoints = 0;         // values to draw (raw display: raw samples)
    int nSpan = 0;           // points that the width stands for (x-span mode 3)
    int nXSpanMode = 3;      // 2: the width stands for nPoints
    int nRangeMode = 3;      // 2: upper and lower bound, 3: range upper and lower
    double dRangeUpper = 0;
    double dRangeLower = 0;
    int nOrdinal = 0;        // written on the curve in the monochrome mode
    int nColorMode = 1;      // 0 monochrome
};

// What an axis draws, in drawing order: lines in the painter's pen or in the
// dotted grid pen, and texts placed by their top-left corner.
struct PlotItem {
    enum Kind { Line, DottedLine, Text };
    Kind kind = Line;
    QPoint a;
    QPoint b;
    QString text;
    bool operator==(const PlotItem&) const = default;
};
using PlotPicture = std::vector<PlotItem>;

// A text placed by its top-left corner.
struct PlotText {
    QPoint pt;
    QString text;
    bool operator==(const PlotText&) const = default;
};

// The polylines of one curve (one per stretch of finite values) and the
// ordinals written on it.
struct CurveVertices {
    std::vector<std::vector<QPoint>> polylines;
    std::vector<PlotText> labels;
};

// The layouts.
PlotPicture ValueAxisLayout(const AxisDrawParams& p, const QFontMetrics& fm);
PlotPicture RecordTimeAxisLayout(const AxisDrawParams& p, const QFontMetrics& fm);
// The band's rectangle; false when the scale is not usable (nothing is drawn).
bool ValueBandRect(const AxisDrawParams& p, double dLow, double dHigh, CRectL& band);
CurveVertices CurvePolylineVertices(const CurveDrawParams& p);
CurveVertices RawCurveVertices(const CurveDrawParams& p);
// The same from values already smoothed (or as stored), nPoints of them:
// the curve's kind normalises them. For kept values that need not be
// computed again.
CurveVertices ValueVertices(const CurveDrawParams& p, const double* values);
// ValueVertices with each polyline through MergePixelColumns, built column
// by column without the unmerged vertices. For a vector device (bVector),
// which strokes a path as the union of its lines, a column keeps only its
// first and last point and its extremes between them.
CurveVertices MergedValueVertices(const CurveDrawParams& p, const double* values, bool bVector = false);
// The raw display from the points that RawSamplesToPoints made of p's samples.
CurveVertices RawPointVertices(const CurveDrawParams& p, const double* light, const double* radius, int nRawPoints);

// The value drawn for a curve point v of the kind: per cent, relative or as is.
inline double NormaliseCurveValue(int nKind, double v, double dLevel1, double dLevel2)
{
    if (nKind == CURVE_LIGHT_PERCENT)
        return (v - dLevel1) / (dLevel2 - dLevel1 + 1e-5) * 100;
    if (nKind == CURVE_RADIUS_RELATIVE)
        return v / (dLevel1 + 1e-5);
    return v;
}

// Where the points of a curve go in its rectangle.
class CurveScale {
public:
    // dSpan: what the rectangle's width stands for; dRangeGuard is added to
    // the value range (1e-5 for curves, 1e-10 for raw samples).
    CurveScale(const CRectL& r, double dSpan, bool bIntegerSpan, double dHi, double dLo, double dRangeGuard);
    bool IsUsable() const { return m_bUsable; }
    int X(int64_t j) const;
    // False for a value that cannot be placed (not finite).
    bool Y(double v, int& y) const;
    // Y before truncation: not finite for a value that cannot be placed.
    double RawY(double v) const { return m_e * v + m_f; }
    double Span() const { return m_bIntegerSpan ? double(m_nSpan) : m_dSpan; }

private:
    int m_nLeft;
    int64_t m_nWidth;
    double m_dSpan;
    int64_t m_nSpan;
    bool m_bIntegerSpan;
    double m_e = 0;
    double m_f = 0;
    bool m_bUsable = false;
};

// Collects the vertices of a curve: a value that cannot be placed ends the
// current polyline.
class CurveVertexBuilder {
public:
    CurveVertexBuilder(const CurveScale& scale, int nPoints, int nOrdinal, int nColorMode);
    void Add(int j, double v);
    CurveVertices Take();

private:
    const CurveScale& m_scale;
    int m_q;
    QString m_strOrdinal;
    bool m_bLabels;
    bool m_bOpen = false;
    CurveVertices m_out;
};

// Replaces the vertices of each pixel column by fewer that a solid 1-pixel
// pen draws into the very same pixels: repeated points go, lines on in one
// direction become one line, and a column that goes back and forth keeps
// its first two and last two lines with its highest and lowest points
// between them, in the order the lines turn. The pen covers the span between
// them either way, and the lines into and out of the column, with the pen's
// state between lines that decides their end pixels, stay as they were.
void MergePixelColumns(std::vector<QPoint>& poly);
// True when the painter's device units are pixel columns: raster targets and
// printers, without scaling.
bool MergesPixelColumns(const QPainter& dc);

// Pens of a width in device dots: width 1 (or less) is the device's thinnest
// line, a cosmetic pen that leaves out a line's end point, so that a printer
// prints one dot and a preview or a PDF viewer shows one pixel; wider pens
// have that width and round caps and joins. The dotted pen is of one dot.
QPen MakePen(const QColor& c, int nWidth);
QPen MakeDotPen();

// Painting.
// Lines in the painter's pen and the dotted pen, texts in the text colour.
void PaintPicture(QPainter& dc, const PlotPicture& items, const QColor& text = Qt::black);
// The polylines in the painter's pen, one drawPolyline each.
void PaintCurve(QPainter& dc, const CurveVertices& v, const QColor& text = Qt::black);
// The text with its top-left corner at pt, on the painter's background when
// its background mode is opaque.
void DrawTextTopLeft(QPainter& dc, QPoint pt, const QString& text, const QColor& colour = Qt::black);

// The plot routines.
void DrawValueAxis(QPainter* dc, const AxisDrawParams* p);
void DrawValueAxisWithBand(QPainter* dc, const AxisDrawParams* p, const double* pLow, const double* pHigh,
                           COLORREF colour);
void DrawRecordTimeAxis(QPainter* dc, const AxisDrawParams* p);
// Every vertex of the curve, recomputed on each call.
void DrawCurvePolyline(QPainter* dc, const CurveDrawParams* p);
void DrawRawCurve(QPainter* dc, const CurveDrawParams* p);

// Four raw samples make one point: their integer mean, and 1000 times the
// root mean square of their 150 Hz high-pass. The last n mod 4 samples are
// not used. Returns the number of points.
int RawSamplesToPoints(const uint16_t* s, int n, std::vector<double>& light, std::vector<double>& radius);

} // namespace zorv
