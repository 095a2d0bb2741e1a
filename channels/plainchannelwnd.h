#pragma once
// A channel window that only holds its channel under its caption until the
// user closes it.
#include "channels/channelwindow.h"

#include <QWidget>

class QLabel;

namespace zorv {

class CPlainChannelWnd : public QWidget, public IChannelWindow {
    Q_OBJECT
public:
    CPlainChannelWnd();

    QWidget* GetWidget() override { return this; }
    int GetChannel() const override { return m_nChannel; }
    void Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption) override;
    // Start/Stop closes it, as there is nothing to record.
    void OnInstrumentButton(int nChannel, ButtonAction action) override;

protected:
    // Closing is the owner's: the window asks for it.
    void closeEvent(QCloseEvent* event) override;

private:
    IChannelWindowOwner* m_pOwner = nullptr;
    int m_nChannel = -1;
    QLabel* m_pLabel = nullptr;
};

} // namespace zorv
