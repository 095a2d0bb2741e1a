// The cursor of the curve window: its line across both graphs, each record's
// values beside the graphs, the time between them, the slope lines and the
// popup, and the mouse and keys that move it. It is drawn over the kept
// picture of the graphs at every repaint, so it takes each record's values
// from the kept curves and computes only what lies at the cursor.
#include "view/signalwnd.h"

#include "records/listviewitems.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "view/recordlist.h"
#include "view/zorvview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace zorv {
namespace {

// The plots leave this much room on either side.
constexpr int kPlotMargin = 75;
// A light-transmission maximum from which the mean radius is not evaluated.
constexpr double kNotApplicableFrom = 25.0;

// A graph's y of a value, as the graphs place their curves.
bool GraphY(const CRectL& R, double v, double lo, double hi, int& y)
{
    if (!(hi > lo) || !std::isfinite(v))
        return false;
    y = TruncToInt(R.bottom + (v - lo) * (R.top - R.bottom) / (hi - lo));
    return true;
}

constexpr char kValueChars[] = "0123456789.-";
static_assert(sizeof(kValueChars) - 1 == CSignalWnd::kValueCharCount);

QList<QGlyphRun> LaidOut(const QString& text, const QFont& font, QPaintDevice* pDevice)
{
    QTextLayout layout(text, font, pDevice);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

int ValueCharIndex(QChar ch)
{
    for (int k = 0; k < CSignalWnd::kValueCharCount; ++k)
        if (ch == QLatin1Char(kValueChars[k]))
            return k;
    return -1;
}

} // namespace

const CSignalWnd::CursorGlyphs& CSignalWnd::GlyphsFor(const QFont& font, QPaintDevice* pDevice)
{
    CursorGlyphs& g = m_cursorGlyphs;
    const int nDpi = pDevice ? pDevice->logicalDpiY() : 0;
    if (g.nDpi == nDpi && g.font == font)
        return g;
    g = CursorGlyphs();
    g.font = font;
    g.nDpi = nDpi;
    // Every pair laid out: each character's glyph and advance (to where the
    // next one stands) must be the same beside every other character.
    constexpr int n = kValueCharCount;
    auto pair = [&](int a, int b, QGlyphRun& run) {
        const QList<QGlyphRun> runs =
            LaidOut(QString(QLatin1Char(kValueChars[a])) + QLatin1Char(kValueChars[b]), font, pDevice);
        if (runs.size() != 1 || runs[0].glyphIndexes().size() != 2 || runs[0].positions().size() != 2 ||
            runs[0].flags() != QGlyphRun::GlyphRunFlags())
            return false;
        run = runs[0];
        return run.positions()[0].y() == run.positions()[1].y();
    };
    QGlyphRun run;
    for (int a = 0; a < n; ++a) {
        if (!pair(a, 0, run))
            return g;
        if (a == 0) {
            g.rawFont = run.rawFont();
            g.origin = run.positions()[0];
        }
        g.glyphs[a] = run.glyphIndexes()[0];
        g.advances[a] = run.positions()[1].x() - run.positions()[0].x();
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (!pair(a, b, run) || run.rawFont() != g.rawFont || run.positions()[0] != g.origin ||
                run.glyphIndexes()[0] != g.glyphs[a] || run.glyphIndexes()[1] != g.glyphs[b] ||
                run.positions()[1].x() - run.positions()[0].x() != g.advances[a])
                return g;
    g.bExact = true;
    return g;
}

void CSignalWnd::DrawCursorLine(QPainter& dc, size_t nLine, const CursorValues& v, int cx, int cy, int H)
{
    if (m_bLiteral) {
        DrawTextTopLeft(dc, v.light.pt, v.light.text, v.color);
        DrawTextTopLeft(dc, v.radius.pt, v.radius.text, v.color);
        return;
    }
    // Many records put most of their lines below the window: those cost
    // nothing. The digits stay within a line below the text's top.
    auto shown = [&](const PlotText& t) {
        return t.pt.y() < cy && t.pt.x() < cx && t.pt.y() + H > 0 && !t.text.isEmpty();
    };
    const PlotText none;
    const PlotText& light = shown(v.light) ? v.light : none;
    const PlotText& radius = shown(v.radius) ? v.radius : none;
    if (light.text.isEmpty() && radius.text.isEmpty())
        return;
    if (m_arrCursorTexts.size() <= nLine)
        m_arrCursorTexts.resize(nLine + 1);
    CursorText& c = m_arrCursorTexts[nLine];
    const QFont& font = dc.font();
    const int nDpi = dc.device() ? dc.device()->logicalDpiY() : 0;
    if (!(c.light == light) || !(c.radius == radius) || c.font != font || c.nDpi != nDpi) {
        // Placed as drawText places them, so they draw the same pixels; both
        // texts of the line in one run when their glyphs can be put together.
        c.light = light;
        c.radius = radius;
        c.font = font;
        c.nDpi = nDpi;
        c.runs.clear();
        const CursorGlyphs& g = GlyphsFor(font, dc.device());
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool bComposed = g.bExact;
        for (const PlotText* t : {&light, &radius}) {
            QPointF pt = QPointF(t->pt) + g.origin;
            for (QChar ch : t->text) {
                const int k = bComposed ? ValueCharIndex(ch) : -1;
                if (k < 0) {
                    bComposed = false;
                    break;
                }
                glyphs.append(g.glyphs[k]);
                positions.append(pt);
                pt.rx() += g.advances[k];
            }
        }
        if (bComposed) {
            QGlyphRun run;
            run.setRawFont(g.rawFont);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            c.runs.push_back({QPointF(), run});
        } else {
            for (const PlotText* t : {&light, &radius})
                if (!t->text.isEmpty())
                    for (const QGlyphRun& run : LaidOut(t->text, font, dc.device()))
                        c.runs.push_back({QPointF(t->pt), run});
        }
    }
    for (const auto& [pt, run] : c.runs)
        dc.drawGlyphRun(pt, run);
}

CursorPosition CSignalWnd::CursorAt(int x, int cx, int nSpan)
{
    CursorPosition c;
    if (nSpan <= 0 || x <= kPlotMargin || x >= cx - kPlotMargin)
        return c;
    const double A = double(cx - 2 * kPlotMargin) / nSpan;
    c.bShown = true;
    c.nIndex = int((x - kPlotMargin) / A);
    c.x = int(A * c.nIndex + kPlotMargin);
    return c;
}

QString CSignalWnd::CursorTimeText(int nIndex, int pps)
{
    const int s = nIndex / std::max(1, pps);
    return QString::asprintf("%i:%.2i", s / 60, s % 60);
}

CursorValues CSignalWnd::ComputeCursorValues(int nIndex, int nSpan, int nRow, double dLightMax, double dLightMin,
                                             double dRadiusMax, double dRadiusMin, int cx, int cy, int H,
                                             bool bPercent, bool bWholeRecord, bool bSmoothing, int pps)
{
    CursorValues v;
    CZorvDoc* pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    const CListDataItem* r = pDoc ? pDoc->GetRecords()->GetAt(nIndex) : nullptr;
    if (!r)
        return v;
    const int h = m_pView->m_nSlopeHalfInterval;
    const CursorPosition c = m_nCursorMode ? CursorAt(m_ptCursor.x(), cx, nSpan) : CursorPosition();
    const int j = c.nIndex;
    const bool bReached = c.bShown && j < EvaluationRange(*r, bWholeRecord).nLength;
    // The maxima do not depend on the index: one call gives them and the
    // values at the cursor.
    CurveParams cp;
    cp.nGivenIndex = bReached ? j : 0;
    if (!CalcCurveParametersAt(nIndex, *r, pps, bWholeRecord, bPercent, bSmoothing, h, &cp))
        return v; // nothing to evaluate: no values, no rows, the popup as it is
    const Layout l = LayoutFor(cx, cy, H);
    v.bNotApplicable = cp.dLightMax >= kNotApplicableFrom;
    v.ptWarning = {kPlotMargin + H, l.rcRadius.top};
    v.popup = CursorValues::POPUP_HIDE;
    if (!c.bShown)
        return v;
    v.popup = CursorValues::POPUP_SHOW;
    v.bLine = true;
    v.line = QLine(c.x, H + 10, c.x, cy - 30);
    if (!bReached)
        return v;

    v.bValues = true;
    v.color = CurveColor(r->m_nColorIndex);
    const double A = double(cx - 2 * kPlotMargin) / nSpan;
    if (m_pView->m_bShowSlope) {
        // Through the value at the cursor with its slope, half an interval
        // to either side; a slope that is no number draws nothing.
        const int w = pps * h;
        auto slopeLine = [&](const CRectL& R, double value, double slope, double divisor, double lo, double hi) {
            const double rise = slope / divisor * h * pps;
            int y0, y1;
            if (!std::isfinite(rise) || !GraphY(R, value - rise, lo, hi, y0) || !GraphY(R, value + rise, lo, hi, y1))
                return;
            v.slopeLines.emplace_back(TruncToInt(A * (j - w) + kPlotMargin), y0, TruncToInt(A * (j + w) + kPlotMargin),
                                      y1);
        };
        slopeLine(l.rcLight, cp.dLightValue, cp.dLightSlope, cp.dLightDivisor, dLightMin, dLightMax);
        slopeLine(l.rcRadius, cp.dRadiusValue, cp.dRadiusSlope, cp.dRadiusDivisor, dRadiusMin, dRadiusMax);
    }
    // A text below the window is placed but not written: with many records
    // most are.
    v.light.pt = {cx - kPlotMargin, H * nRow + 10};
    v.radius.pt = {cx - kPlotMargin, H + cy / 2 + H * nRow + 10};
    if (v.light.pt.y() < cy)
        v.light.text = QString::number(cp.dLightValue, 'f', 2);
    if (v.radius.pt.y() < cy)
        v.radius.text = QString::number(cp.dRadiusValue, 'f', 3);
    // The same for every record: written once per cursor place.
    const int nSeconds = j / std::max(1, pps);
    if (nSeconds != m_nTimeSeconds) {
        m_strTime = CursorTimeText(j, pps);
        m_nTimeSeconds = nSeconds;
    }
    v.time = {{c.x, cy / 2}, m_strTime};
    // Both slopes per minute: the largest slope carries its factor 60 already.
    auto row = [&](double value, double dMax, int nMax, double slope, double maxSlope, int nMaxSlope,
                   double divisor) {
        return InfoRow{value, dMax, nMax / pps, pps * slope / divisor * 60, pps * maxSlope / divisor, nMaxSlope / pps,
                       v.color};
    };
    v.rows[0] = row(cp.dLightValue, cp.dLightMax, cp.nLightMaxIndex, cp.dLightSlope, cp.dLightMaxSlope,
                    cp.nLightMaxSlopeIndex, cp.dLightDivisor);
    v.rows[1] = row(cp.dRadiusValue, cp.dRadiusMax, cp.nRadiusMaxIndex, cp.dRadiusSlope, cp.dRadiusMaxSlope,
                    cp.nRadiusMaxSlopeIndex, cp.dRadiusDivisor);
    return v;
}

void CSignalWnd::DrawCursorValues(QPainter& dc, int nIndex, int nSpan, int& nRow, double dLightMax,
                                  double dLightMin, double dRadiusMax, double dRadiusMin, int cx, int cy, int H,
                                  bool bPercent, bool bWholeRecord, bool bSmoothing, int pps)
{
    const CursorValues v = ComputeCursorValues(nIndex, nSpan, nRow, dLightMax, dLightMin, dRadiusMax, dRadiusMin, cx,
                                               cy, H, bPercent, bWholeRecord, bSmoothing, pps);
    // The warning, the line and the time are the same for every record:
    // drawn once, they stay crisp and cheap.
    if (v.bNotApplicable && !(m_nDrawnOnce & DRAWN_WARNING)) {
        m_nDrawnOnce |= DRAWN_WARNING;
        const Qt::BGMode mode = dc.backgroundMode();
        dc.setBackgroundMode(Qt::OpaqueMode);
        DrawTextTopLeft(dc, v.ptWarning, LoadText(IDS_NOT_APPLICABLE), QColor(255, 0, 0));
        dc.setBackgroundMode(mode);
    }
    if (v.bLine && !(m_nDrawnOnce & DRAWN_LINE)) {
        m_nDrawnOnce |= DRAWN_LINE;
        dc.drawLine(v.line);
    }
    if (v.bValues) {
        // Slope lines and values in the record's colour, with one pen.
        const QPen entry = dc.pen();
        dc.setPen(MakePen(v.color, 1));
        dc.drawLines(v.slopeLines.data(), int(v.slopeLines.size()));
        DrawCursorLine(dc, size_t(nRow), v, cx, cy, H);
        dc.setPen(entry);
        if (!(m_nDrawnOnce & DRAWN_TIME)) {
            m_nDrawnOnce |= DRAWN_TIME;
            DrawTextTopLeft(dc, v.time.pt, v.time.text, Qt::black);
        }
        ++nRow;
        m_pInfoWnd->AddRow(v.rows[0]);
        m_pInfoWnd->AddRow(v.rows[1]);
    }
    // The last record that decides it shows or hides the popup once all
    // are drawn, at the size for all their rows.
    if (v.popup != CursorValues::POPUP_KEEP)
        m_nPopup = v.popup;
}

void CSignalWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_nCursorMode = 1;
    m_bTracking = 1;
    m_ptCursor = event->position().toPoint();
    update();
    setFocus(Qt::MouseFocusReason);
}

void CSignalWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bTracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_ptCursor = event->position().toPoint();
    update();
}

void CSignalWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bTracking = 0;
    QWidget::mouseReleaseEvent(event);
}

void CSignalWnd::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (!step) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_ptCursor.rx() += step;
    update();
}

} // namespace zorv
