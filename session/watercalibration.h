#pragma once
// The calibration with water of a channel: the run that claims the channel,
// stores the level the measuring dialog found, switches the channel's menu
// to Start and returns the channel to idle. It has no window: the dialog
// (channels/watercalibrationdlg.h) comes through IWaterCalibrationDialogs,
// which the view fills in.
#include "session/channeloccupancy.h"

#include <QObject>

#include <functional>

class QWidget;

namespace zorv {

class CMeasurementEngine;
class CSettingsStore;

// The measuring dialogs of the channels, one per channel at a time.
class IWaterCalibrationDialogs {
public:
    // nResult is IDOK with the level measured, or IDCANCEL.
    using Finished = std::function<void(int nResult, double dLevel)>;
    virtual ~IWaterCalibrationDialogs() = default;
    // Opens the channel's dialog (window-modal to pParent, or to the
    // dialogs' window; no nested loop) and returns at once; finished follows
    // from the event loop when it ends.
    virtual void Open(int nChannel, QWidget* pParent, Finished finished) = 0;
    // The channel's dialog is up (it may have gone with its window).
    virtual bool IsOpen(int nChannel) const = 0;
    // The channel's dialog goes without an answer.
    virtual void Discard(int nChannel) = 0;
};

// Runs calibrations with water. One per channel at a time.
class CWaterCalibration : public QObject {
    Q_OBJECT
public:
    // Called when a run ends: bCalibrated when a level was stored and the
    // stored calibration is valid.
    using Done = std::function<void(bool bCalibrated)>;

    CWaterCalibration(CChannelOccupancy& occupancy, CMeasurementEngine& engine, CSettingsStore& settings,
                      IWaterCalibrationDialogs* pDialogs = nullptr, QObject* parent = nullptr);
    ~CWaterCalibration() override;

    // Where the dialogs come from; without them no run starts. Dialogs
    // still up when they are replaced go, and free their channels.
    void SetDialogs(IWaterCalibrationDialogs* pDialogs);
    // Puts Start in place of the calibration item of the channel's menu.
    void SetMenuCalibratedHandler(std::function<void(int nChannel, bool bCalibrated)> handler)
    {
        m_fnMenuCalibrated = std::move(handler);
    }

    // Opens the calibration dialog of the channel and returns at once; done
    // follows when it ends. The channel is claimed for the calibration,
    // unless pHolder, which holds the channel (a channel window), runs it on
    // its own behalf; false, and nothing happens, when the channel cannot be
    // had or is being calibrated.
    bool CalibrateWithWater(int nChannel, Done done = {}, IChannelHolder* pHolder = nullptr,
                            QWidget* pParent = nullptr);

private:
    void Finish(int nChannel, int nResult, double dLevel, bool bClaimed, const Done& done);
    void DiscardDialogs();

    CChannelOccupancy& m_occupancy;
    CMeasurementEngine& m_engine;
    CSettingsStore& m_settings;
    IWaterCalibrationDialogs* m_pDialogs;
    std::function<void(int, bool)> m_fnMenuCalibrated;
    bool m_bClaimed[4] = {};
};

} // namespace zorv
