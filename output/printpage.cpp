#include "output/printpage.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace zorv {
namespace {

double DotsPerMm(int dots, int mm) { return mm > 0 ? static_cast<double>(dots) / mm : 1.0; }

} // namespace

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

int CPainterPage::TextWidth(const QString& text) const { return m_painter.fontMetrics().horizontalAdvance(text); }

void CPainterPage::TextOut(int x, int y, const QString& text, const QColor& colour)
{
    m_painter.setPen(colour);
    m_painter.drawText(x, y + m_painter.fontMetrics().ascent(), text);
}

void CPainterPage::DrawGraph(const PrintGraph& graph)
{
    if (!m_graphPainter)
        return;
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
    m_painter.setClipRect(QRect(m_rect.left(), m_rect.top(), m_rect.width(), std::max(0, y - m_rect.top())));
}

void CPainterPage::Unclip() { m_painter.setClipping(false); }

} // namespace zorv
