#pragma once
// The instrument session's supervision of the instrument. Every second (timer 1): open the
// document dialog once, a second after the start; find the instrument's
// devices, start a reading thread for each device that has none, take up the
// instrument's settings once its serial number is known, stop the channels
// without a device and refresh the status texts. Every 50 ms (timer 2): turn
// a press of the instrument's button into the channel's next step.
//
// A pass's decisions are a pure function of the devices present, the engine's
// state and the supervision's own state; the supervisor carries them out.
// Ticks also run inside modal loops, so every flag is set before anything
// that may show a message.
#include "instrument/hiddevice.h"
#include "instrument/measurementengine.h"
#include "session/channeloccupancy.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace zorv {

class CSettingsStore;
class CUsbDeviceList;
struct CChannelSettings;

// What the supervision reports to and needs of its holder (the instrument
// session), which the view and the frame show.
class ISupervisedView {
public:
    virtual ~ISupervisedView() = default;
    // The document's Open command, run once a second after the start.
    virtual void OnStartupOpen() = 0;
    // The per-channel settings ("Cuvettes").
    virtual CChannelSettings& GetChannelSettings() = 0;
    // The instrument's settings sections were chosen: the slope settings
    // are read again, with the slope dialog's fields, and so is whatever
    // else the instrument's sections hold (the print settings).
    virtual void ReloadSlopeSettings() = 0;
    // Rewrites the channel menu's first item (may show a message).
    virtual void SetChannelMenuCalibrated(int nChannel, bool bCalibrated) = 0;
    // The status bar's indicators of a channel: greyed or live, and their
    // texts; and the instrument text.
    virtual void SetIndicatorsDisabled(int nChannel, bool bDisabled) = 0;
    virtual void SetIndicatorTexts(int nChannel, const QString& temperature, const QString& stirring) = 0;
    virtual void SetDeviceText(const QString& text) = 0;
    // The main frame's Start of a channel (its index), for the button on an
    // idle channel.
    virtual void StartChannel(int nChannel) = 0;
};

// The supervision's own state, kept from pass to pass.
struct SupervisionState {
    QString m_strSerialFilter; // prefix that one-channel devices must carry
    int m_nSerial = 0;         // serial number of the instrument, from channel 0
    int m_nModel = 0;          // copied into new records
    int m_bDeviceReady = 0;    // the instrument's settings were taken up
};

// What a pass reads of the engine, taken when it starts.
struct SupervisionInput {
    bool bRunning[CHANNEL_COUNT] = {};       // a reading thread runs for the channel
    int nSerial0 = 0;                        // serial number of status row 0
    int nModel0 = 0;                         // model of status row 0
    int nProductId0 = 0;                     // product id recorded for channel 0
    int nSettingsSent[CHANNEL_COUNT] = {};   // the reading thread's settings-sent flag
    // A window records on the channel (or keeps points not yet saved): its
    // data is not reset when a new reading thread starts for its device.
    bool bRecording[CHANNEL_COUNT] = {};
};

enum class SupervisionStep {
    StartReadingThread, // param; the start event set too
    ClearSerialNumber,
    ClearModel,
    ResetChannelData,
    EnableIndicators,
    DisableIndicators,
    SetDeviceSerial,    // nValue
    ReloadSlopeSettings,
    LoadChannelSettings,
    MarkSettingsSent,
    SendStoredSettings,
    StopChannel,        // the channel's stop event
    LoadWaterCalibrationAndMenu,
};

struct SupervisionAction {
    SupervisionStep step;
    int nChannel = 0;
    int nValue = 0;
    CChannelParam param;
};

struct SupervisionPlan {
    SupervisionState state;                // applied before any action
    std::vector<SupervisionAction> actions; // in order; those that may show a message last
    bool bFound[CHANNEL_COUNT] = {};
    bool bTwoChannelTaken = false;
    bool bOneChannelTaken = false;
};

// The decisions of one pass of timer 1 over the devices present.
SupervisionPlan PlanSupervisionPass(const std::vector<CHidDeviceInfo>& devices, const SupervisionInput& input,
                                    const SupervisionState& state);

// The channel's next step for a press of its button, by its state and user.
ButtonAction DecideButtonAction(int nState, ChannelUse use);

class CInstrumentSupervisor : public QObject {
    Q_OBJECT
public:
    // pDevices: the application's device list; none, no device counts as present.
    CInstrumentSupervisor(ISupervisedView& view, CUsbDeviceList* pDevices, CChannelOccupancy& occupancy,
                          CMeasurementEngine& engine, CSettingsStore& settings, QObject* parent = nullptr);
    void SetDeviceList(CUsbDeviceList* pDevices) { m_pDevices = pDevices; }

    // The handlers of timer 1 (1000 ms) and timer 2 (50 ms).
    void OnTimer1();
    void OnTimer2();

    void UpdateInstrumentStatus();
    void LoadWaterCalibrationAndMenu(int nChannel);
    void SendStoredSettings(int nChannel);
    // Carries out one pass: the state first, then the actions.
    void Execute(const SupervisionPlan& plan);

    const SupervisionState& GetState() const { return m_state; }
    bool IsDeviceReady() const { return m_state.m_bDeviceReady != 0; }
    int GetSerial() const { return m_state.m_nSerial; }
    int GetModel() const { return m_state.m_nModel; }
    bool IsStartupOpenDone() const { return m_bStartupOpenDone; }
    // The document's Open of the first second is not wanted (a document was
    // opened otherwise).
    void SkipStartupOpen() { m_bStartupOpenDone = true; }

    // When the supervision was made, in milliseconds of the clock.
    int64_t m_timeStart = 0;

private:
    SupervisionInput ReadInput();
    void SetIndicators(int nChannel, bool bDisable);

    ISupervisedView& m_view;
    CUsbDeviceList* m_pDevices;
    CChannelOccupancy& m_occupancy;
    CMeasurementEngine& m_engine;
    CSettingsStore& m_settings;
    SupervisionState m_state;
    bool m_bStartupOpenDone = false;
    // Start parameters: the two-channel device's and one per channel; a
    // block keeps its contents until it is filled for the next thread.
    CChannelParam m_paramTwoChannel;
    CChannelParam m_paramOneChannel[CHANNEL_COUNT];
};

} // namespace zorv
