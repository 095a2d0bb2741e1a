#pragma once
// The program's session with the instrument, held by the application beside
// the document: the supervision of timers 1 and 2, the water calibration, the
// channels' recording settings and the record-save histories, the occupancy
// of the channels, and the button's "start channel k". It has no window: it reports the device
// text, the indicators, the calibrated menus and the channel starts as
// signals, which the view and the frame show and carry out.
#include "session/channelhistories.h"
#include "session/channeloccupancy.h"
#include "session/channelsettings.h"
#include "session/instrumentsupervisor.h"
#include "session/watercalibration.h"

#include <QObject>
#include <QString>

namespace zorv {

class CMeasurementEngine;
class CSettingsStore;
class CUsbDeviceList;

class CInstrumentSession : public QObject, public ISupervisedView, public IChannelHistories {
    Q_OBJECT
public:
    CInstrumentSession(CChannelOccupancy& occupancy, CMeasurementEngine& engine, CSettingsStore& settings,
                       QObject* parent = nullptr);

    // The application's device list; none, no device counts as present.
    void SetDeviceList(CUsbDeviceList* pDevices) { m_supervisor.SetDeviceList(pDevices); }

    // The handlers of timer 1 (a second) and timer 2 (50 ms), which the view
    // runs: the instrument's supervision, with the document's Open once, a
    // second after the start.
    void OnTimer1();
    void OnTimer2();
    // While held, the supervision's ticks do nothing: a program that is about
    // to end on a document it could not open shows that message alone.
    void HoldSupervision(bool bHold) { m_bSupervisionHeld = bHold; }
    CInstrumentSupervisor& Supervisor() { return m_supervisor; }
    // Identity of the instrument, copied into new records; ready once its
    // settings were taken up.
    int GetSerial() const { return m_supervisor.GetSerial(); }
    int GetModel() const { return m_supervisor.GetModel(); }
    bool IsDeviceReady() const { return m_supervisor.IsDeviceReady(); }
    // A document was opened otherwise: the first-second Open is not wanted.
    void SkipStartupOpen() { m_supervisor.SkipStartupOpen(); }
    bool IsStartupOpenDone() const { return m_supervisor.IsStartupOpenDone(); }

    // Runs the calibrations with water; a channel window calibrates its own
    // channel through it, as the holder of the channel. Its dialogs come from
    // the view.
    CWaterCalibration& GetWaterCalibration() { return m_water; }
    CChannelOccupancy& GetOccupancy() { return m_occupancy; }
    CMeasurementEngine& GetEngine() { return m_engine; }

    // ISupervisedView
    void OnStartupOpen() override { emit startupOpenDue(); }
    CChannelSettings& GetChannelSettings() override { return m_channelSettings; }
    void ReloadSlopeSettings() override { emit instrumentSettingsChosen(); }
    void SetChannelMenuCalibrated(int nChannel, bool bCalibrated) override
    {
        emit channelMenuCalibrated(nChannel, bCalibrated);
    }
    void SetIndicatorsDisabled(int nChannel, bool bDisabled) override { emit indicatorsDisabled(nChannel, bDisabled); }
    void SetIndicatorTexts(int nChannel, const QString& temperature, const QString& stirring) override
    {
        emit indicatorTexts(nChannel, temperature, stirring);
    }
    void SetDeviceText(const QString& text) override { emit deviceTextChanged(text); }
    // Start of channel k (0 to 3), as its Start command.
    void StartChannel(int nChannel) override { emit channelStartRequested(nChannel); }

    // IChannelHistories: the record-save dialog's entries per channel.
    TextHistory& Names(int nChannel) override;
    TextHistory& Comments(int nChannel) override;
    TextHistory& Inducers(int nChannel) override;
    TextHistory& Units(int nChannel) override;
    NumberHistory& Concentrations(int nChannel) override;

signals:
    // The document's Open of the first second is due.
    void startupOpenDue();
    // The instrument's settings sections were chosen: what the view keeps
    // of them (slope and print settings) is read again.
    void instrumentSettingsChosen();
    // The channel menu's first item follows the stored calibration (a
    // handler may show a message).
    void channelMenuCalibrated(int nChannel, bool bCalibrated);
    void indicatorsDisabled(int nChannel, bool bDisabled);
    void indicatorTexts(int nChannel, const QString& temperature, const QString& stirring);
    void deviceTextChanged(const QString& text);
    // The instrument's button on an idle channel.
    void channelStartRequested(int nChannel);

private:
    CChannelOccupancy& m_occupancy;
    CMeasurementEngine& m_engine;
    CChannelSettings m_channelSettings;
    TextHistory m_setNames[CChannelSettings::kChannels];
    TextHistory m_setComments[CChannelSettings::kChannels];
    NumberHistory m_setConcentrations[CChannelSettings::kChannels];
    TextHistory m_setInducers[CChannelSettings::kChannels];
    TextHistory m_setUnits[CChannelSettings::kChannels];
    CInstrumentSupervisor m_supervisor;
    CWaterCalibration m_water;
    bool m_bSupervisionHeld = false;
};

} // namespace zorv
