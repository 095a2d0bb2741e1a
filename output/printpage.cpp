/*
 * Implements a print page on a QPainter and connects a PrintGraph to the graph painter.
 * CPainterPage reads its page rectangle and dots per millimetre from the painter's device once, in
 * the constructor, where it also sets the text font. Graph and plot callbacks run between a save
 * and a restore of the painter. ElidedText works on any IPrintPage through TextWidth alone.
 */
#include "output/printpage.h"

#include "plot/graphpainter.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace zorv {
namespace {

// A device that reports no physical size gives 1 dot per mm instead of a division by zero.
double DotsPerMm(int dots, int mm) { return mm > 0 ? static_cast<double>(dots) / mm : 1.0; }

} // namespace

void DrawPrintGraph(QPainter& dc, const PrintGraph& g, CGraphPainter& painter)
{
    // CRectL takes edges, not a size: a box at x 10 with width 200 gives left 10 and right 210.
    const CRectL rc{g.box.x(), g.box.y(), g.box.x() + g.box.width(), g.box.y() + g.box.height()};
    GraphDrawParams p;
    p.pDC = &dc;
    p.pRect = &rc;
    p.bPercent = g.bPercent;
    p.bWholeRecord = g.bWholeRecord;
    p.bSmoothing = g.bSmoothing;
    p.bImported = g.bImported;
    p.bShowNorm = g.bShowNormLimits;
    p.bRecordSet = 1;
    p.bIndexList = 1;
    p.pIndexList = &g.records;
    p.nColorMode = g.nColorMode;
    p.nGraph = g.nGraph;
    p.nPenWidth = g.nPenWidth;
    // Axes and labels in the thinnest black line, as on screen.
    dc.setPen(MakePen(Qt::black, 1));
    painter.DrawGraph(&p);
}

CPainterPage::CPainterPage(QPainter& painter, const QFont& font, GraphPainter graphPainter)
    : m_painter(painter)
    , m_graphPainter(std::move(graphPainter))
{
    const QPaintDevice* device = painter.device();
    m_rect = QRect(0, 0, device->width(), device->height());
    m_dDotsPerMmX = DotsPerMm(device->width(), device->widthMM());
    m_dDotsPerMmY = DotsPerMm(device->height(), device->heightMM());
    m_painter.setFont(font);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

int CPainterPage::LineHeight() const
{
    const QFontMetrics fm = m_painter.fontMetrics();
    return fm.height() + fm.leading();
}

QString IPrintPage::ElidedText(const QString& text, int nWidth) const
{
    if (TextWidth(text) <= nWidth)
        return text;
    const QString ellipsis(QChar(0x2026));
    if (TextWidth(ellipsis) > nWidth)
        return QString();
    // The longest start of the text that fits with the ellipsis after it.
    qsizetype lo = 0;
    // The whole text is already known not to fit, so at most size − 1 characters can be kept.
    qsizetype hi = text.size() - 1;
    while (lo < hi) {
        // The midpoint rounds up so that lo = mid always moves lo forward. lo counts the
        // characters known to fit with the ellipsis, and hi the most that might fit.
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (TextWidth(text.left(mid) + ellipsis) <= nWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo; // never half a character
    return text.left(lo) + ellipsis;
}

int CPainterPage::TextWidth(const QString& text) const { return m_painter.fontMetrics().horizontalAdvance(text); }

void CPainterPage::TextOut(int x, int y, const QString& text, const QColor& colour)
{
    m_painter.setPen(colour);
    // drawText puts the baseline at y, so the ascent is added to make y the top. With ascent 30
    // and y 100, the baseline is drawn at 130.
    m_painter.drawText(x, y + m_painter.fontMetrics().ascent(), text);
}

void CPainterPage::DrawGraph(const PrintGraph& graph)
{
    if (!m_graphPainter)
        return;
    // The save and restore keep the callback's pen, font and clip changes away from later text.
    m_painter.save();
    m_graphPainter(m_painter, graph);
    m_painter.restore();
}

void CPainterPage::DrawPlot(const QRect& box, const PlotPainter& plot)
{
    if (!plot)
        return;
    m_painter.save();
    plot(m_painter, box);
    m_painter.restore();
}

void CPainterPage::ClipBelow(int y)
{
    // This keeps the rows from the page top down to y − 1. A y at or above the top gives an empty
    // clip, so nothing is drawn.
    m_painter.setClipRect(QRect(m_rect.left(), m_rect.top(), m_rect.width(), std::max(0, y - m_rect.top())));
}

void CPainterPage::Unclip() { m_painter.setClipping(false); }

} // namespace zorv
