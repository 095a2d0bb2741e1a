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

#include <cmath>

namespace zorv {
namespace {

enum : int {
    IDS_NOT_APPLICABLE = 57356,
};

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

} // namespace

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
    CurveParams cp;
    if (!CalcCurveParametersAt(nIndex, *r, pps, bWholeRecord, bPercent, bSmoothing, h, &cp))
        return v; // nothing to evaluate: no values, no rows, the popup as it is
    const Layout l = LayoutFor(cx, cy, H);
    v.bNotApplicable = cp.dLightMax >= kNotApplicableFrom;
    v.ptWarning = {kPlotMargin + H, l.rcRadius.top};
    v.popup = CursorValues::POPUP_HIDE;
    if (!m_nCursorMode)
        return v;
    const CursorPosition c = CursorAt(m_ptCursor.x(), cx, nSpan);
    if (!c.bShown)
        return v;
    v.popup = CursorValues::POPUP_SHOW;
    v.bLine = true;
    v.line = QLine(c.x, H + 10, c.x, cy - 30);
    const int j = c.nIndex;
    if (j >= EvaluationRange(*r, bWholeRecord).nLength)
        return v;

    cp.nGivenIndex = j;
    CalcCurveParametersAt(nIndex, *r, pps, bWholeRecord, bPercent, bSmoothing, h, &cp);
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
    v.light = {{cx - kPlotMargin, H * nRow + 10}, QString::asprintf("%.2f", cp.dLightValue)};
    v.radius = {{cx - kPlotMargin, H + cy / 2 + H * nRow + 10}, QString::asprintf("%.3f", cp.dRadiusValue)};
    v.time = {{c.x, cy / 2}, CursorTimeText(j, pps)};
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
        const QPen entry = dc.pen();
        dc.setPen(MakePen(v.color, 1));
        for (const QLine& line : v.slopeLines)
            dc.drawLine(line);
        dc.setPen(entry);
        DrawTextTopLeft(dc, v.light.pt, v.light.text, v.color);
        DrawTextTopLeft(dc, v.radius.pt, v.radius.text, v.color);
        if (!(m_nDrawnOnce & DRAWN_TIME)) {
            m_nDrawnOnce |= DRAWN_TIME;
            DrawTextTopLeft(dc, v.time.pt, v.time.text, Qt::black);
        }
        ++nRow;
        m_pInfoWnd->AddRow(v.rows[0]);
        m_pInfoWnd->AddRow(v.rows[1]);
    }
    if (v.popup != CursorValues::POPUP_KEEP)
        m_bPopupDecided = true;
    if (v.popup == CursorValues::POPUP_SHOW)
        m_pInfoWnd->ShowNoActivate();
    else if (v.popup == CursorValues::POPUP_HIDE)
        m_pInfoWnd->hide();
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
