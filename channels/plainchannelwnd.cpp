/*
 * A bare channel window, which PlainChannelWindowFactory makes for any channel. It shows its
 * caption and passes every close request to its owner instead of closing itself.
 */
#include "channels/plainchannelwnd.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zorv {

ChannelWindowFactory PlainChannelWindowFactory()
{
    return [](int) -> IChannelWindow* { return new CPlainChannelWnd; };
}

CPlainChannelWnd::CPlainChannelWnd() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("CuvetteMainWnd"));
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pLabel);
}

void CPlainChannelWnd::Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption)
{
    m_pOwner = pOwner;
    m_nChannel = nChannel;
    setWindowTitle(caption);
    m_pLabel->setText(caption);
    // Nothing to stir: it shows itself at once.
    show();
    raise();
    activateWindow();
}

void CPlainChannelWnd::OnInstrumentButton(int, ButtonAction action)
{
    // Only Start/Stop asks the owner to close the window; every other action of the instrument's
    // button is ignored.
    if (action == ButtonAction::StartStop && m_pOwner)
        m_pOwner->PostChannelWndClosed(this);
}

void CPlainChannelWnd::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; the owner decides, through PostChannelWndClosed,
    // whether it goes.
    event->ignore();
    if (m_pOwner)
        m_pOwner->PostChannelWndClosed(this);
}

} // namespace zorv
