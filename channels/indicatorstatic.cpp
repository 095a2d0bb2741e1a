/*
 * Draws a channel's temperature or stirring indicator as a framed plain-text label. On every
 * paint, ReadIndicatorStatus takes a fresh status from the engine, and Colour maps it to one of
 * four fixed colours, so the indicator follows the engine without any signal. While colouring is
 * off, paintEvent draws the label the normal way.
 */
#include "channels/indicatorstatic.h"

#include "instrument/measurementengine.h"

#include <QPainter>

namespace zorv {

IndicatorStatus ReadIndicatorStatus(CMeasurementEngine& e, int ch)
{
    IndicatorStatus s;
    s.bTemperatureOn = e.IsTemperatureOn(ch);
    s.bSettling = e.IsTemperatureSettling(ch);
    s.bOutOfRange = e.IsTemperatureOutOfRange(ch);
    s.nTemperature = e.GetTemperature(ch);
    s.bStirrerOn = e.IsStirrerOn(ch);
    return s;
}

// A null engine falls back to g_engine. The object name carries the kind and the channel: for
// example, kind 1 on channel 2 gives "Stirring2".
CIndicatorStatic::CIndicatorStatic(int nChannel, int nKind, QWidget* parent, CMeasurementEngine* pEngine)
    : QLabel(parent), m_nChannel(nChannel), m_nKind(nKind), m_pEngine(pEngine ? pEngine : &g_engine)
{
    setObjectName(nKind == KIND_TEMPERATURE ? QStringLiteral("Temperature%1").arg(nChannel)
                                            : QStringLiteral("Stirring%1").arg(nChannel));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setTextFormat(Qt::PlainText); // no prefix or markup processing
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CIndicatorStatic::SetDisabled(bool bDisable)
{
    // The flag is set before update(), so the repaint it schedules already uses the new mode.
    m_bColouring = !bDisable;
    setEnabled(!bDisable);
    update();
}

QColor CIndicatorStatic::Colour(int nKind, const IndicatorStatus& s)
{
    if (nKind == KIND_STIRRING)
        return s.bStirrerOn ? m_crGreen : m_crWhite;
    if (!s.bTemperatureOn)
        return m_crWhite;
    if (s.bOutOfRange)
        return s.nTemperature == 24 ? m_crOrange : m_crRed;
    return s.bSettling ? m_crOrange : m_crGreen;
}

QColor CIndicatorStatic::CurrentColour() const
{
    // An invalid colour tells paintEvent to paint as a plain QLabel.
    if (!m_bColouring)
        return QColor();
    return Colour(m_nKind, ReadIndicatorStatus(*m_pEngine, m_nChannel));
}

void CIndicatorStatic::paintEvent(QPaintEvent* event)
{
    const QColor colour = CurrentColour();
    if (!colour.isValid()) {
        QLabel::paintEvent(event);
        return;
    }
    // Button face behind the control, the state's colour behind the text.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    drawFrame(&p);
    const QRect inner = contentsRect();
    // Only the text's bounding box, clipped to the contents rectangle, gets the state colour; the
    // rest of the control keeps the button face.
    const QRect textRect = p.fontMetrics().boundingRect(inner, static_cast<int>(alignment()), text());
    if (!text().isEmpty())
        p.fillRect(textRect.intersected(inner), colour);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(inner, static_cast<int>(alignment()), text());
}

} // namespace zorv
