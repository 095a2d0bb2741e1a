#pragma once
// The water calibration of a channel: the dialog that measures the channel's
// light level through a cuvette of distilled water (22 seconds after Start,
// the mean of the 15th to the 22nd second), and the run around it that
// stores the level, switches the channel's menu to Start and returns the
// channel to idle.
#include "channels/channeloccupancy.h"

#include <QBasicTimer>
#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorv {

class CMeasurementEngine;
class CSettingsStore;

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

// Runs calibrations with water. One per channel at a time.
class CWaterCalibration : public QObject {
    Q_OBJECT
public:
    // Called when a run ends: bCalibrated when a level was stored and the
    // stored calibration is valid.
    using Done = std::function<void(bool bCalibrated)>;

    CWaterCalibration(CChannelOccupancy& occupancy, CMeasurementEngine& engine, CSettingsStore& settings,
                      QObject* parent = nullptr);
    ~CWaterCalibration() override;

    // The window the dialogs are modal to (the view).
    void SetParentWindow(QWidget* pWindow) { m_pWindow = pWindow; }
    // Puts Start in place of the calibration item of the channel's menu.
    void SetMenuCalibratedHandler(std::function<void(int nChannel, bool bCalibrated)> handler)
    {
        m_fnMenuCalibrated = std::move(handler);
    }

    // Opens the calibration dialog of the channel (window-modal, no nested
    // loop) and returns at once; done follows when it ends. The channel is
    // claimed for the calibration, unless pHolder, which holds the channel
    // (a channel window), runs it on its own behalf; false, and nothing
    // happens, when the channel cannot be had or is being calibrated.
    bool CalibrateWithWater(int nChannel, Done done = {}, IChannelHolder* pHolder = nullptr,
                            QWidget* pParent = nullptr);

    // The open dialog of the channel, or null.
    CWaterCalibrationDlg* GetDialog(int nChannel) const;

private:
    void Finish(int nChannel, int nResult, bool bClaimed, const Done& done);

    CChannelOccupancy& m_occupancy;
    CMeasurementEngine& m_engine;
    CSettingsStore& m_settings;
    QPointer<QWidget> m_pWindow;
    std::function<void(int, bool)> m_fnMenuCalibrated;
    QPointer<CWaterCalibrationDlg> m_pDialog[4];
    bool m_bClaimed[4] = {};
};

} // namespace zorv
