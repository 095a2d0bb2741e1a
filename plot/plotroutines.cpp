#include "plot/plotroutines.h"

#include "lib/filters.h"
#include "res/texts.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace zorv {

QColor CurveColor(int nColorIndex)
{
    if (nColorIndex <= 0 || nColorIndex > kColorSlots)
        return Qt::black;
    return ColorFromRef(kCurveColors[nColorIndex]);
}

namespace {

// Beyond this many ticks below a value axis that starts far above zero, the
// ticks that lie out of sight are passed over.
constexpr double kMaxHiddenTicks = 100000;

void AddLine(PlotPicture& out, QPoint a, QPoint b) { out.push_back({PlotItem::Line, a, b, QString()}); }
void AddDotted(PlotPicture& out, QPoint a, QPoint b) { out.push_back({PlotItem::DottedLine, a, b, QString()}); }
void AddText(PlotPicture& out, QPoint a, const QString& s) { out.push_back({PlotItem::Text, a, QPoint(), s}); }

} // namespace

PlotPicture ValueAxisLayout(const AxisDrawParams& p, const QFontMetrics& fm)
{
    PlotPicture out;
    const double U = p.dUpper, L = p.dLower;
    const double range = U - L + 1e-9;
    // A range that is not a number, not finite or upside down has no scale.
    if (!p.pGraphRect || !std::isfinite(U) || !std::isfinite(L) || !(U > L) || !std::isfinite(range))
        return out;
    const CRectL& R = *p.pGraphRect;
    const int x = p.ptStart.x(), y0 = p.ptStart.y(), y1 = p.ptEnd.y(), t = p.nTickLength;
    const double height = y0 - y1;

    auto tickWithLabel = [&](int y, double v, int yLabel, bool bGrid) {
        AddLine(out, {x, y}, {x - t, y});
        if (bGrid)
            AddDotted(out, {x, y}, {R.right, y});
        const QString s = FormatAxisLabel(p.nLabelKind, v);
        AddText(out, {x - fm.horizontalAdvance(s) - t, yLabel}, s);
    };

    AddLine(out, {x, y0}, {x, y1});

    double step = 1;
    if (range > 10) {
        double pk = 10;
        while (pk < range)
            pk *= 10;
        step = pk / 10;
    }
    if (range / step > 7) {
        while (range / step > 7)
            step *= 2;
    } else {
        while (range / step < 7)
            step /= 2;
        step *= 2;
    }

    const int z = y1 + TruncToInt(height * U / range);
    const int lh = fm.height();
    if (y1 < z && z < y0) {
        const QString s = FormatAxisLabel(p.nLabelKind, 0.0);
        AddLine(out, {x, z}, {x - t, z});
        AddText(out, {x - fm.horizontalAdvance(s) - t, z - lh / 2}, s);
        AddDotted(out, {x, z}, {R.right, z});
    }

    const int h = fm.height(); // of "000"
    while (h / 2 > height / range * 0.6 * step) {
        step *= 2;
        if (step > range)
            break;
    }

    double v = 0, y = z;
    if (L > 0 && U / step > kMaxHiddenTicks)
        v = std::floor(L / step) * step - step;
    while (v + step < U) {
        v += step;
        y = z - height / range * v;
        tickWithLabel(TruncToInt(y), v, TruncToInt(y - lh / 2), true);
    }
    const int top = TruncToInt(std::min<double>(z, y));

    v = 0;
    y = z;
    if (U < 0 && -L / step > kMaxHiddenTicks)
        v = std::ceil(U / step) * step + step;
    while (v - step > L) {
        v -= step;
        y = z - height / range * v;
        tickWithLabel(TruncToInt(y), v, TruncToInt(y - lh / 2), true);
    }
    const int bottom = TruncToInt(std::max<double>(z, y));

    if (bottom + h <= y0)
        tickWithLabel(y0, L, y0 - lh / 2, false);
    if (top - h >= y1)
        tickWithLabel(y1, U, y1 - lh / 2, false);
    return out;
}

bool ValueBandRect(const AxisDrawParams& p, double dLow, double dHigh, CRectL& band)
{
    const double U = p.dUpper, L = p.dLower;
    if (!p.pGraphRect || !std::isfinite(U) || !std::isfinite(L) || !(U > L) || !std::isfinite(U - L) ||
        !std::isfinite(dLow) || !std::isfinite(dHigh))
        return false;
    const CRectL& R = *p.pGraphRect;
    const int y0 = p.ptStart.y(), y1 = p.ptEnd.y();
    const int z = y1 + TruncToInt((y0 - y1) * U / (U - L));
    const double k = (y0 - y1) / (U - L);
    int yHigh = TruncToInt(z - k * dHigh);
    int yLow = TruncToInt(z - k * dLow);
    yHigh = std::min(std::max(yHigh, R.top), R.bottom);
    yLow = std::max(std::min(yLow, R.bottom), R.top);
    band = {R.left, yHigh, R.right, yLow};
    return true;
}

PlotPicture RecordTimeAxisLayout(const AxisDrawParams& p, const QFontMetrics& fm)
{
    PlotPicture out;
    const int S = p.nSpan;
    if (!p.pGraphRect || S <= 0)
        return out;
    const CRectL& R = *p.pGraphRect;
    const int x0 = p.ptStart.x(), y0 = p.ptStart.y(), x1 = p.ptEnd.x(), t = p.nTickLength;
    const int64_t W = R.right - R.left;
    const int64_t o = p.nStartOffset;

    AddLine(out, {x0, y0}, {x1, y0});

    int64_t d = 10, m = 10;
    QString unit = LoadText(IDS_TIME_SEC);
    if (S < 20) {
        d = 5;
        m = 5;
    } else if (S >= 180) {
        d = 60;
        m = 1;
        unit = LoadText(IDS_TIME_MIN);
    }
    const int lwSpan = fm.horizontalAdvance(QString::number((S / d) * m));
    while (lwSpan > double(W) * 0.6 * double(d) / S) {
        d *= 2;
        m *= 2;
        if (d > S)
            break;
    }

    // 64 bits: a printer-wide axis over a day overflows 32.
    auto xAt = [&](int64_t n) { return int((n * d + o) * W / S + x0); };
    int64_t n = 0;
    for (; (S - o) / d >= n; ++n) {
        const int x = xAt(n);
        AddDotted(out, {x, R.top}, {x, y0});
        AddLine(out, {x, y0}, {x, y0 + t});
        const QString s = QString::number(n * m);
        AddText(out, {x - fm.horizontalAdvance(s) / 2, y0 + t}, s);
    }
    const int lw = fm.horizontalAdvance(QString::number(n * m));
    AddText(out, {xAt(std::max<int64_t>(n, 1) - 1) + lw + t, y0 + t}, unit);
    return out;
}

CurveScale::CurveScale(const CRectL& r, double dSpan, bool bIntegerSpan, double dHi, double dLo, double dRangeGuard)
    : m_nLeft(r.left), m_nWidth(r.right - r.left), m_dSpan(dSpan), m_nSpan(int64_t(dSpan)),
      m_bIntegerSpan(bIntegerSpan)
{
    m_e = (r.top - r.bottom) / (dHi - dLo + dRangeGuard);
    m_f = r.top - dHi * m_e;
    const bool bSpan = bIntegerSpan ? m_nSpan > 0 : (std::isfinite(dSpan) && dSpan > 0);
    m_bUsable = bSpan && std::isfinite(m_e) && std::isfinite(m_f);
}

int CurveScale::X(int64_t j) const
{
    // The product in 64 bits: a printer-wide rectangle and a day of points
    // overflow 32.
    if (m_bIntegerSpan)
        return TruncToInt(double(m_nLeft + j * m_nWidth / m_nSpan));
    return TruncToInt(m_nLeft + double(j * m_nWidth) / m_dSpan);
}

bool CurveScale::Y(double v, int& y) const
{
    const double yy = RawY(v);
    if (!std::isfinite(yy))
        return false;
    y = TruncToInt(yy);
    return true;
}

CurveVertexBuilder::CurveVertexBuilder(const CurveScale& scale, int nPoints, int nOrdinal, int nColorMode)
    : m_scale(scale), m_q(std::max(1, nPoints / 3)), m_strOrdinal(QString::number(nOrdinal)),
      m_bLabels(nOrdinal != 0 && nColorMode == 0)
{
}

void CurveVertexBuilder::Add(int j, double v)
{
    int y = 0;
    if (!m_scale.Y(v, y)) {
        m_bOpen = false;
        return;
    }
    const QPoint pt(m_scale.X(j), y);
    if (!m_bOpen) {
        m_out.polylines.emplace_back();
        m_out.polylines.back().push_back(pt);
        m_bOpen = true;
        return;
    }
    m_out.polylines.back().push_back(pt);
    if (m_bLabels && j % m_q == 0)
        m_out.labels.push_back({pt, m_strOrdinal});
}

CurveVertices CurveVertexBuilder::Take() { return std::move(m_out); }

namespace {

bool IsRadiusKind(int nKind) { return nKind == 2 || nKind == 5 || nKind == 7; }

CurveScale ScaleOf(const CurveDrawParams& p, double dSpan, bool bIntegerSpan, double dGuard)
{
    const double hi = p.nRangeMode == 2 ? p.dUpperBound : p.dRangeUpper;
    const double lo = p.nRangeMode == 2 ? p.dLowerBound : p.dRangeLower;
    return CurveScale(p.rect, dSpan, bIntegerSpan, hi, lo, dGuard);
}

CurveScale CurveScaleOf(const CurveDrawParams& p)
{
    return ScaleOf(p, (p.nXSpanMode == 2 ? p.nPoints : p.nSpan) - p.dFirstX, false, 1e-5);
}

} // namespace

CurveVertices CurvePolylineVertices(const CurveDrawParams& p)
{
    const int nKind = p.nCurveKind;
    const bool bLight = IsLightKind(nKind);
    if (p.nPoints <= 0 || !p.pLightLevel || !(bLight || IsRadiusKind(nKind)) || (!bLight && !p.pMeanRadius))
        return {};
    const CurveScale scale = CurveScaleOf(p);
    if (!scale.IsUsable())
        return {};

    CBiquad A, B;
    A.DesignLowPass(4.0, 0.12, 0);
    B.DesignLowPass(4.0, 0.12, 0);
    const double* l = p.pLightLevel;
    const double* r = p.pMeanRadius;
    auto value = [&](int j) {
        double v;
        if (bLight) {
            v = p.bRaw ? l[j] : A.ProcessSample(l[j]);
        } else if (p.bRaw) {
            v = r[j];
        } else {
            const double b = B.ProcessSample(r[j] * l[j]);
            v = b / A.ProcessSample(l[j]);
        }
        return NormaliseCurveValue(nKind, v, p.dLevel1, p.dLevel2);
    };
    // So that the curve starts without the sections' transient.
    for (int k = 0; k < 40; ++k)
        value(0);
    CurveVertexBuilder out(scale, p.nPoints, p.nOrdinal, p.nColorMode);
    for (int j = 0; j < p.nPoints; ++j)
        out.Add(j, value(j));
    return out.Take();
}

CurveVertices ValueVertices(const CurveDrawParams& p, const double* values)
{
    const int nKind = p.nCurveKind;
    if (p.nPoints <= 0 || !values || !(IsLightKind(nKind) || IsRadiusKind(nKind)))
        return {};
    const CurveScale scale = CurveScaleOf(p);
    if (!scale.IsUsable())
        return {};
    CurveVertexBuilder out(scale, p.nPoints, p.nOrdinal, p.nColorMode);
    for (int j = 0; j < p.nPoints; ++j)
        out.Add(j, NormaliseCurveValue(nKind, values[j], p.dLevel1, p.dLevel2));
    return out.Take();
}

int RawSamplesToPoints(const uint16_t* s, int n, std::vector<double>& light, std::vector<double>& radius)
{
    light.clear();
    radius.clear();
    const int N = s && n > 0 ? n / 4 : 0;
    if (N == 0)
        return 0;
    light.resize(size_t(N));
    radius.resize(size_t(N));
    CFilterCascade hp(8);
    hp.Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 800.0, 150.0);
    for (int k = 0; k < 4; ++k)
        hp.Process(s[0]);
    for (int k = 0; k < N; ++k) {
        int sum = 0;
        double squares = 0;
        for (int i = 0; i < 4; ++i) {
            const uint16_t x = s[4 * k + i];
            sum += x;
            const double y = hp.Process(x);
            squares += y * y;
        }
        light[size_t(k)] = double(sum / 4);
        radius[size_t(k)] = 1000 * std::sqrt(squares / 4);
    }
    return N;
}

CurveVertices RawPointVertices(const CurveDrawParams& p, const double* light, const double* radius, int N)
{
    const int nKind = p.nCurveKind;
    const bool bLight = IsLightKind(nKind);
    if (N <= 0 || !light || !radius || !(bLight || IsRadiusKind(nKind)))
        return {};
    // The span counts 800 places per point; the x-span mode is not read.
    const CurveScale scale = ScaleOf(p, double(int64_t(p.nSpan) * 800), true, 1e-10);
    if (!scale.IsUsable())
        return {};

    CBiquad A, B;
    A.DesignLowPass(800.0, 0.12, 0);
    B.DesignLowPass(800.0, 0.12, 0);
    auto value = [&](int k) {
        const double l = light[k], r = radius[k];
        double v;
        if (bLight) {
            v = p.bRaw ? l : A.ProcessSample(l);
        } else if (p.bRaw) {
            v = r / l;
        } else {
            const double b = B.ProcessSample(r);
            v = b / A.ProcessSample(l);
        }
        return NormaliseCurveValue(nKind, v, p.dLevel1, p.dLevel2);
    };
    for (int k = 0; k < 10; ++k)
        value(0);
    CurveVertexBuilder out(scale, N, 0, p.nColorMode);
    for (int k = 0; k < N; ++k)
        out.Add(k, value(k));
    return out.Take();
}

CurveVertices RawCurveVertices(const CurveDrawParams& p)
{
    std::vector<double> light, radius;
    const int N = RawSamplesToPoints(p.pRawData, p.nPoints, light, radius);
    return RawPointVertices(p, light.data(), radius.data(), N);
}

namespace {

// The points of one pixel column, taken one at a time, into the vertices
// MergePixelColumns leaves of them. It keeps only what the merge reads: the
// first two points, the first four and the last three turning points, and
// the extremes of the turning points between the first and the last.
class CColumnMerger {
public:
    void Start(int x)
    {
        m_x = x;
        m_nPoints = 0;
        m_nTurns = 0;
        m_lo = INT_MAX;
        m_hi = INT_MIN;
        m_allLo = INT_MAX;
        m_allHi = INT_MIN;
    }
    void Add(int y)
    {
        m_allLo = std::min(m_allLo, y);
        m_allHi = std::max(m_allHi, y);
        m_last = y;
        if (m_nPoints < 2)
            m_first[m_nPoints] = y;
        ++m_nPoints;
        if (m_nTurns < 5) {
            AddFirstTurns(y);
            return;
        }
        // Without branches on the values, which noise makes unforeseeable:
        // a repeated point adds nothing, a point on in one direction moves
        // the last turning point, any other one is a turning point.
        const bool bSame = m_tail[2] == y;
        const bool bOn = (m_tail[2] > m_tail[1]) == (y > m_tail[2]);
        const bool bTurn = !bSame && !bOn;
        const int t = bTurn ? m_tail[2] : m_lo;
        m_lo = std::min(m_lo, t);
        m_hi = std::max(m_hi, bTurn ? m_tail[2] : m_hi);
        m_tail[0] = bTurn ? m_tail[1] : m_tail[0];
        m_tail[1] = bTurn ? m_tail[2] : m_tail[1];
        m_tail[2] = bSame ? m_tail[2] : y;
        m_nTurns += bTurn ? 1 : 0;
    }
    // Adds the points of yy from k on while they can be placed, up to kEnd;
    // returns where it stopped. Once past the first turning points the
    // state stays in registers.
    int AddRun(const double* yy, int k, int kEnd)
    {
        for (; k < kEnd && m_nTurns < 5; ++k) {
            if (!std::isfinite(yy[k]))
                return k;
            Add(TruncToInt(yy[k]));
        }
        int t0 = m_tail[0], t1 = m_tail[1], t2 = m_tail[2];
        int lo = m_lo, hi = m_hi, nTurns = m_nTurns, nPoints = m_nPoints;
        int allLo = m_allLo, allHi = m_allHi, last = m_last;
        for (; k < kEnd; ++k) {
            if (!std::isfinite(yy[k]))
                break;
            const int y = TruncToInt(yy[k]);
            ++nPoints;
            allLo = std::min(allLo, y);
            allHi = std::max(allHi, y);
            last = y;
            const bool bSame = t2 == y;
            const bool bOn = (t2 > t1) == (y > t2);
            const bool bTurn = !bSame && !bOn;
            lo = std::min(lo, bTurn ? t2 : lo);
            hi = std::max(hi, bTurn ? t2 : hi);
            t0 = bTurn ? t1 : t0;
            t1 = bTurn ? t2 : t1;
            t2 = bSame ? t2 : y;
            nTurns += bTurn ? 1 : 0;
        }
        m_tail[0] = t0;
        m_tail[1] = t1;
        m_tail[2] = t2;
        m_lo = lo;
        m_hi = hi;
        m_allLo = allLo;
        m_allHi = allHi;
        m_last = last;
        m_nTurns = nTurns;
        m_nPoints = nPoints;
        return k;
    }
    // Appends the column's vertices for a vector device, which strokes a
    // path as the union of its lines: the lines of a column all lie on its x,
    // so their union is the span from its lowest to its highest point, and
    // the first and the last point, where the lines from and to the next
    // columns meet it, are all that must stay of the rest.
    template <class Put>
    void FinishVector(Put put) const
    {
        if (m_nPoints == 0)
            return;
        const int x = m_x, f = m_first[0], l = m_last, lo = m_allLo, hi = m_allHi;
        // Down first where that saves a point, else up first.
        const bool bHighFirst = f == hi || l == lo;
        const int e1 = bHighFirst ? hi : lo, e2 = bHighFirst ? lo : hi;
        int prev = f;
        put(QPoint(x, f));
        for (const int y : {e1, e2, l})
            if (y != prev) {
                put(QPoint(x, y));
                prev = y;
            }
    }
    // Appends the column's vertices.
    template <class Put>
    void Finish(Put put) const
    {
        const int x = m_x;
        if (m_nPoints < 3) {
            for (int k = 0; k < m_nPoints; ++k)
                put(QPoint(x, m_first[k]));
            return;
        }
        const int m = m_nTurns - 1;
        if (m < 4) {
            for (int k = 0; k <= m; ++k)
                put(QPoint(x, m_head[k]));
            return;
        }
        // Back and forth, the lines from the second to the last but one
        // turning point cover the span from the highest to the lowest of
        // them; the first line and the last line decide the pixels at the
        // ends and the pen's state for the line out of the column. So a path
        // that turns at every point, with the same first and last line and the
        // same extremes between them, covers the same pixels.
        const int t0 = m_head[0], t1 = m_head[1], tm2 = m_tail[0], tm1 = m_tail[1], tm = m_tail[2];
        const int lo = m_lo, hi = m_hi;
        bool bNeedLo = lo != t1 && lo != tm1;
        bool bNeedHi = hi != t1 && hi != tm1;
        // A point is a top (reached going up) or a bottom turning point; the
        // path turns at every point it goes through.
        const bool bLastButOneTop = tm1 < tm2;
        bool bNextTop = t1 > t0;
        int cur = t1;
        put(QPoint(x, t0));
        put(QPoint(x, cur));
        while (bNeedLo || bNeedHi || bNextTop != bLastButOneTop || (bNextTop ? tm1 >= cur : tm1 <= cur)) {
            cur = bNextTop ? lo : hi;
            put(QPoint(x, cur));
            (bNextTop ? bNeedLo : bNeedHi) = false;
            bNextTop = !bNextTop;
        }
        put(QPoint(x, tm1));
        put(QPoint(x, tm));
    }
    int X() const { return m_x; }
    bool IsEmpty() const { return m_nPoints == 0; }

private:
    // The first turning points, also kept apart for columns of few.
    void AddFirstTurns(int y)
    {
        // Repeated points draw nothing, and lines on in one direction draw
        // what one line from the first to the last point draws.
        if (m_nTurns > 0 && m_tail[2] == y)
            return;
        if (m_nTurns >= 2 && (m_tail[2] > m_tail[1]) == (y > m_tail[2])) {
            m_tail[2] = y;
            if (m_nTurns <= 4)
                m_head[m_nTurns - 1] = y;
            return;
        }
        if (m_nTurns < 4)
            m_head[m_nTurns] = y;
        if (m_nTurns >= 2) {
            m_lo = std::min(m_lo, m_tail[2]);
            m_hi = std::max(m_hi, m_tail[2]);
        }
        m_tail[0] = m_tail[1];
        m_tail[1] = m_tail[2];
        m_tail[2] = y;
        ++m_nTurns;
    }

    int m_x = 0;
    int m_nPoints = 0;
    int m_first[2] = {};
    int m_nTurns = 0;
    int m_head[4] = {};
    int m_tail[3] = {};
    int m_lo = INT_MAX, m_hi = INT_MIN; // of the turning points 1 .. m_nTurns - 2
    int m_allLo = INT_MAX, m_allHi = INT_MIN; // of every point
    int m_last = 0;
};

} // namespace

namespace {

void MergeColumns(std::vector<QPoint>& poly, bool bVector)
{
    const size_t n = poly.size();
    size_t out = 0, i = 0;
    CColumnMerger column;
    // The merged column is never longer than its points, so it is written
    // over them.
    auto put = [&](QPoint pt) { poly[out++] = pt; };
    while (i < n) {
        column.Start(poly[i].x());
        for (; i < n && poly[i].x() == column.X(); ++i)
            column.Add(poly[i].y());
        if (bVector)
            column.FinishVector(put);
        else
            column.Finish(put);
    }
    poly.resize(out);
}

} // namespace

void MergePixelColumns(std::vector<QPoint>& poly) { MergeColumns(poly, false); }

CurveVertices MergedValueVertices(const CurveDrawParams& p, const double* values, bool bVector)
{
    const int nKind = p.nCurveKind;
    if (p.nPoints <= 0 || !values || !(IsLightKind(nKind) || IsRadiusKind(nKind)))
        return {};
    if (p.nOrdinal != 0 && p.nColorMode == 0) {
        // The ordinals stand on points of the unmerged curve.
        CurveVertices v = ValueVertices(p, values);
        for (auto& poly : v.polylines)
            MergeColumns(poly, bVector);
        return v;
    }
    const CurveScale scale = CurveScaleOf(p);
    if (!scale.IsUsable())
        return {};
    const int n = p.nPoints;
    const double l1 = p.dLevel1, l2 = p.dLevel2;
    CurveVertices out;
    std::vector<QPoint>* poly = nullptr; // the open polyline
    CColumnMerger column;
    auto put = [&](QPoint pt) { poly->push_back(pt); };
    auto finish = [&] {
        if (bVector)
            column.FinishVector(put);
        else
            column.Finish(put);
    };
    auto close = [&] {
        if (poly && !column.IsEmpty())
            finish();
        poly = nullptr;
    };
    // The columns' first points: x is monotonic in the point, so a column
    // ends where x first differs, found from an estimate of the points per
    // column and checked.
    const int64_t nWidth = std::max<int64_t>(1, std::llabs(int64_t(p.rect.right) - p.rect.left));
    const double dPerColumn = std::min(double(n), std::max(1.0, scale.Span() / double(nWidth)));
    int nNext = 0;   // the first point of the next column
    int xNext = 0;
    auto nextColumn = [&](int j, int x) {
        int64_t k = std::min<int64_t>(n, j + std::max<int64_t>(1, int64_t(dPerColumn)));
        while (k - 1 > j && scale.X(k - 1) != x)
            --k;
        while (k < n && scale.X(k) == x)
            ++k;
        nNext = int(k);
        xNext = nNext < n ? scale.X(nNext) : 0;
    };
    int x = scale.X(0);
    nextColumn(0, x);
    constexpr int kBlock = 1024;
    double yy[kBlock];
    for (int j0 = 0; j0 < n; j0 += kBlock) {
        const int nb = std::min(kBlock, n - j0);
        // Apart from the merging, so that it runs on whole vectors.
        const double* v = values + j0;
        if (nKind == CURVE_LIGHT_PERCENT)
            for (int k = 0; k < nb; ++k)
                yy[k] = scale.RawY(NormaliseCurveValue(CURVE_LIGHT_PERCENT, v[k], l1, l2));
        else if (nKind == CURVE_RADIUS_RELATIVE)
            for (int k = 0; k < nb; ++k)
                yy[k] = scale.RawY(NormaliseCurveValue(CURVE_RADIUS_RELATIVE, v[k], l1, l2));
        else
            for (int k = 0; k < nb; ++k)
                yy[k] = scale.RawY(v[k]);
        for (int k = 0; k < nb;) {
            const int j = j0 + k;
            if (j == nNext) {
                if (poly)
                    finish();
                column.Start(xNext);
                x = xNext;
                nextColumn(j, x);
            }
            if (!std::isfinite(yy[k])) {
                close();
                ++k;
                continue;
            }
            if (!poly) {
                out.polylines.emplace_back();
                poly = &out.polylines.back();
                column.Start(x);
            }
            // The column's points up to its end, the block's or a gap.
            k = column.AddRun(yy, k, int(std::min<int64_t>(nb, int64_t(nNext) - j0)));
        }
    }
    close();
    return out;
}

bool MergesPixelColumns(const QPainter& dc)
{
    const QPaintDevice* d = dc.device();
    if (!d)
        return false;
    switch (d->devType()) {
    case QInternal::Widget:
    case QInternal::Pixmap:
    case QInternal::Image:
    case QInternal::Printer:
        break;
    default:
        return false;
    }
    const QTransform t = dc.combinedTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

QPen MakePen(const QColor& c, int nWidth)
{
    QPen pen(c);
    if (nWidth > 1) {
        pen.setWidth(nWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        // The thinnest line of the device: one dot of a 600-dpi printer
        // would shrink to a faint trace in a preview or a PDF viewer. Width 0
        // is cosmetic and goes into a PDF as its hairline.
        pen.setWidth(0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

QPen MakeDotPen()
{
    QPen pen(Qt::black, 0, Qt::DotLine, Qt::FlatCap);
    pen.setCosmetic(true);
    return pen;
}

void DrawTextTopLeft(QPainter& dc, QPoint pt, const QString& text, const QColor& colour)
{
    const QPen pen = dc.pen();
    dc.setPen(colour);
    dc.drawText(pt.x(), pt.y() + QFontMetrics(dc.font(), dc.device()).ascent(), text);
    dc.setPen(pen);
}

void PaintPicture(QPainter& dc, const PlotPicture& items, const QColor& text)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    const QPen entry = dc.pen();
    const QPen dot = MakeDotPen();
    for (const PlotItem& it : items) {
        switch (it.kind) {
        case PlotItem::Line:
            dc.setPen(entry);
            dc.drawLine(it.a, it.b);
            break;
        case PlotItem::DottedLine:
            dc.setPen(dot);
            dc.drawLine(it.a, it.b);
            break;
        case PlotItem::Text:
            DrawTextTopLeft(dc, it.a, it.text, text);
            break;
        }
    }
    dc.restore();
}

void PaintCurve(QPainter& dc, const CurveVertices& v, const QColor& text)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    for (const std::vector<QPoint>& poly : v.polylines)
        if (poly.size() >= 2)
            dc.drawPolyline(poly.data(), int(poly.size()));
    for (const PlotText& t : v.labels)
        DrawTextTopLeft(dc, t.pt, t.text, text);
    dc.restore();
}

void DrawValueAxis(QPainter* dc, const AxisDrawParams* p)
{
    if (dc && p)
        PaintPicture(*dc, ValueAxisLayout(*p, QFontMetrics(dc->font(), dc->device())));
}

void DrawValueAxisWithBand(QPainter* dc, const AxisDrawParams* p, const double* pLow, const double* pHigh,
                           COLORREF colour)
{
    CRectL band;
    if (!dc || !p || !pLow || !pHigh || !ValueBandRect(*p, *pLow, *pHigh, band))
        return;
    // Outline and fill in one colour: the pixels left of right and above bottom.
    const int top = std::min(band.top, band.bottom), bottom = std::max(band.top, band.bottom);
    dc->fillRect(QRect(band.left, top, band.right - band.left, bottom - top), ColorFromRef(colour));
}

void DrawRecordTimeAxis(QPainter* dc, const AxisDrawParams* p)
{
    if (dc && p)
        PaintPicture(*dc, RecordTimeAxisLayout(*p, QFontMetrics(dc->font(), dc->device())));
}

void DrawCurvePolyline(QPainter* dc, const CurveDrawParams* p)
{
    if (dc && p)
        PaintCurve(*dc, CurvePolylineVertices(*p));
}

void DrawRawCurve(QPainter* dc, const CurveDrawParams* p)
{
    if (dc && p)
        PaintCurve(*dc, RawCurveVertices(*p));
}

} // namespace zorv
