#pragma once
// The water calibration's dialog: it measures the channel's light level
// through a cuvette of distilled water (22 seconds after Start, the mean of
// the 15th to the 22nd second); and the dialogs of the four channels as the
// calibration run asks for them.
#include "session/watercalibration.h"

#include <QBasicTimer>
#include <QDialog>
#include <QObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorv {

class CWaterCalibrationDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 136, IDC_PROGRESS = 1005, TICK_MS = 50 };
    enum { STATE_READY = 0, STATE_MEASURING = 1, STATE_DONE = 2 };
    // Points after Start that are never averaged, and how many are.
    static constexpr int kSkippedPoints = 56;
    static constexpr int kAveragedPoints = 32;
    static constexpr int kMeasuredPoints = kSkippedPoints + kAveragedPoints;

    CWaterCalibrationDlg(QWidget* pParent, int nChannel, CMeasurementEngine* pEngine = nullptr);

    // The IDOK button and Enter: Start when ready, nothing while measuring,
    // ends the dialog with IDOK when done.
    void OnOK();
    void accept() override { OnOK(); }
    // Cancel, Escape, the close box: ends with IDCANCEL in any state.
    void reject() override;
    // One tick of the 50 ms timer.
    void OnTimer();

    int GetProgress() const;
    QPushButton* GetOkButton() const { return m_pOk; }

    int m_nStartPoint = 0;
    int m_nChannel;
    int m_nState = STATE_READY;
    double m_dLevel = 0.0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CMeasurementEngine& m_engine;
    QBasicTimer m_timer;
    QLabel* m_pText = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};

// The dialogs of the four channels, made when a run opens one.
class CWaterCalibrationDialogs : public QObject, public IWaterCalibrationDialogs {
    Q_OBJECT
public:
    explicit CWaterCalibrationDialogs(CMeasurementEngine& engine, QObject* parent = nullptr);
    ~CWaterCalibrationDialogs() override;

    // The window the dialogs are modal to (the view).
    void SetParentWindow(QWidget* pWindow) { m_pWindow = pWindow; }

    void Open(int nChannel, QWidget* pParent, Finished finished) override;
    bool IsOpen(int nChannel) const override { return GetDialog(nChannel) != nullptr; }
    void Discard(int nChannel) override;

    // The open dialog of the channel, or null.
    CWaterCalibrationDlg* GetDialog(int nChannel) const;

private:
    CMeasurementEngine& m_engine;
    QPointer<QWidget> m_pWindow;
    QPointer<CWaterCalibrationDlg> m_pDialog[4];
};

} // namespace zorv
