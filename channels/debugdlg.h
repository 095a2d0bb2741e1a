#pragma once
// The Debug dialog: shows the last button press of a chosen channel and sends
// any led_start code to it.
#include "dialogs/modaldialog.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QTimer;
class QPaintEvent;
class QShowEvent;

namespace zorv {

class CMeasurementEngine;

class CDebugDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 161,
        IDC_SET_CHANNEL = 1078,
        IDC_SEND = 1079,
        IDC_CHANNEL = 1080,
        IDC_CODE = 1081,
    };
    static constexpr int kTimerMs = 50;
    static constexpr int kLinesTop = 80;

    // The engine is the program's one unless a test gives another.
    explicit CDebugDlg(QWidget* pParent = nullptr, CMeasurementEngine* pEngine = nullptr);

    int DoModal() { return RunModal(*this); }

    // Button 1078: the channel is the number in edit 1080 (0 for an entry
    // that is no number); a number that names no channel (0 to 3) leaves none
    // chosen. The dialog stays open.
    void OnSetChannel();
    // Button 1079: sends the number in edit 1081, as a byte, to the chosen channel.
    void OnSend();
    // Every 50 ms: the lines are drawn again.
    void OnTimer();

    // The chosen channel, -1 for none.
    int GetChannel() const { return m_nChannel; }
    // What the dialog draws: channel and last button press, none without a channel.
    QStringList DebugLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CMeasurementEngine& m_engine;
    int m_nChannel = -1;
    QLineEdit* m_pChannel;
    QLineEdit* m_pCode;
    QTimer* m_pTimer;
};

} // namespace zorv
