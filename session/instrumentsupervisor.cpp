/*
 * Supervises the instrument on two timers. Each one-second tick enumerates the HID devices, reads
 * the engine's and the occupancy's per-channel state, and lets PlanSupervisionPass, which reads
 * only its arguments, turn them into a list of steps and a new state; Execute then runs the steps
 * in order and refreshes the device text and indicators. Each 50 ms tick polls each channel's
 * button, decides from the engine state and the channel's user what the press means, and either
 * asks the view to start the channel or posts the action to the holder. The planner's state is
 * carried from pass to pass in m_state.
 */
#include "session/instrumentsupervisor.h"

#include "instrument/usbdevicelist.h"
#include "lib/clock.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "session/channelsettings.h"

namespace zorv {
namespace {

bool IsOneChannelProduct(int pid) { return pid == 0x0230 || pid == 0x0231 || pid == 0x0232; }

// The part of a serial number that ties the one-channel devices of one
// instrument together: up to its first "K".
QString SerialPrefix(const QString& serial)
{
    // With no K the whole serial is the prefix; "ABK1" gives "AB".
    const int k = serial.indexOf(QLatin1Char('K'));
    return k < 0 ? serial : serial.left(k);
}

// A one-channel device is started with product id 0, so Execute stores its parameters in that
// channel's own block rather than in the two-channel one.
CChannelParam StartParam(int nProductId, int nChannel, const QString& path)
{
    CChannelParam p;
    p.nVendorId = INSTRUMENT_VENDOR_ID;
    p.nProductId = nProductId;
    p.nDeviceIndex = nChannel;
    p.nChannel = nChannel;
    p.strDevicePath = path;
    return p;
}

} // namespace

// Works on copies: the state goes into the plan and the input into e, which the pass updates as it
// schedules steps, so later devices in the same pass see a started thread as running and a cleared
// serial as 0.
SupervisionPlan PlanSupervisionPass(const std::vector<CHidDeviceInfo>& devices, const SupervisionInput& input,
                                    const SupervisionState& state)
{
    SupervisionPlan plan;
    plan.state = state;
    SupervisionState& st = plan.state;
    SupervisionInput e = input; // follows this pass's own steps
    std::vector<SupervisionAction> messages; // steps that may show a message, run last
    auto add = [&plan](SupervisionStep step, int ch, int value = 0) {
        plan.actions.push_back({step, ch, value, CChannelParam()});
    };
    // Marking the channel running in e means a second listing of the same channel in this pass is
    // not started again.
    auto start = [&plan, &e](const CChannelParam& p) {
        plan.actions.push_back({SupervisionStep::StartReadingThread, p.nChannel, 0, p});
        e.bRunning[p.nChannel] = true;
    };
    // Both callers test m_bDeviceReady first, so this runs once per readiness.
    auto takeUpSettings = [&] {
        st.m_bDeviceReady = 1;
        add(SupervisionStep::SetDeviceSerial, 0, st.m_nSerial);
        add(SupervisionStep::ReloadSlopeSettings, 0);
        add(SupervisionStep::LoadChannelSettings, 0);
    };

    for (const CHidDeviceInfo& d : devices) {
        if (d.nVendorId != INSTRUMENT_VENDOR_ID)
            continue;
        // Taking a two-channel device keeps later one-channel devices out of this pass.
        if (d.nProductId == TWO_CHANNEL_PRODUCT_ID && d.nVersion == 0 && !plan.bOneChannelTaken) {
            plan.bTwoChannelTaken = true;
            plan.bFound[0] = true;
            // A device whose thread is not running is started and its identity cleared, and
            // readiness waits for a later pass to read a serial; channel data is kept for a
            // channel whose window is recording.
            if (!e.bRunning[0]) {
                start(StartParam(TWO_CHANNEL_PRODUCT_ID, 0, d.strPath));
                add(SupervisionStep::ClearSerialNumber, 0);
                add(SupervisionStep::ClearModel, 0);
                e.nSerial0 = 0;
                e.nModel0 = 0;
                st.m_bDeviceReady = 0;
                for (int ch : {0, 1})
                    if (!e.bRecording[ch])
                        add(SupervisionStep::ResetChannelData, ch);
                continue;
            }
            add(SupervisionStep::EnableIndicators, 0);
            add(SupervisionStep::EnableIndicators, 1);
            st.m_nSerial = e.nSerial0;
            st.m_nModel = e.nModel0;
            // For example, a serial of 0 on one pass and 1234 on the next takes up the settings on
            // that next pass.
            if (st.m_nSerial != 0 && !st.m_bDeviceReady) {
                takeUpSettings();
                add(SupervisionStep::SendStoredSettings, 0);
                add(SupervisionStep::SendStoredSettings, 1);
                // Loading the water calibration may show a message, so it is held back until every
                // other step.
                messages.push_back({SupervisionStep::LoadWaterCalibrationAndMenu, 0, 0, CChannelParam()});
                messages.push_back({SupervisionStep::LoadWaterCalibrationAndMenu, 1, 0, CChannelParam()});
            }
            continue;
        }
        if (!IsOneChannelProduct(d.nProductId) || plan.bTwoChannelTaken)
            continue;
        // The device's version number names its channel; anything outside 0 to CHANNEL_COUNT - 1
        // is skipped.
        const int n = d.nVersion;
        if (n < 0 || n >= CHANNEL_COUNT)
            continue;
        // The first one-channel device fixes the serial prefix; a later device whose serial does
        // not start with it is skipped.
        if (st.m_strSerialFilter.isEmpty())
            st.m_strSerialFilter = SerialPrefix(d.strSerial);
        else if (!d.strSerial.startsWith(st.m_strSerialFilter))
            continue; // another instrument's device
        plan.bFound[n] = true;
        plan.bOneChannelTaken = true;
        if (!e.bRunning[n]) {
            start(StartParam(0, n, d.strPath));
            if (!e.bRecording[n])
                add(SupervisionStep::ResetChannelData, n);
            add(SupervisionStep::ClearSerialNumber, n);
            // Readiness is judged by channel 0's serial alone, so only that one is cleared in e.
            if (n == 0)
                e.nSerial0 = 0;
            st.m_bDeviceReady = 0;
            continue;
        }
        add(SupervisionStep::EnableIndicators, n);
        st.m_nModel = e.nProductId0;
        st.m_nSerial = e.nSerial0;
        if (st.m_nSerial != 0 && !st.m_bDeviceReady)
            takeUpSettings();
        // The engine's sent flag guards this, so each channel gets its stored settings once after
        // MarkSettingsSent.
        if (st.m_bDeviceReady && e.nSettingsSent[n] == 0) {
            // The flag first: a message below lets further ticks run.
            add(SupervisionStep::MarkSettingsSent, n);
            e.nSettingsSent[n] = 1;
            add(SupervisionStep::SendStoredSettings, n);
            messages.push_back({SupervisionStep::LoadWaterCalibrationAndMenu, n, 0, CChannelParam()});
        }
    }

    // Each pass stops a channel that no device was found for and disables its indicators.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (plan.bFound[ch])
            continue;
        add(SupervisionStep::StopChannel, ch);
        // With a two-channel device channel 1 has no entry of its own; it is stopped, but its
        // indicators are not disabled.
        if (!(ch == 1 && plan.bTwoChannelTaken))
            add(SupervisionStep::DisableIndicators, ch);
    }
    // The prefix is forgotten only when a pass takes no device at all.
    if (!plan.bTwoChannelTaken && !plan.bOneChannelTaken)
        st.m_strSerialFilter.clear();
    plan.actions.insert(plan.actions.end(), messages.begin(), messages.end());
    return plan;
}

// A press counts only when the engine state matches the channel's user; for example, recording
// while a von Willebrand window holds the channel gives None.
ButtonAction DecideButtonAction(int nState, ChannelUse use)
{
    switch (nState) {
    case STATE_WAIT_CUVETTE:
        return use == ChannelUse::CuvettePrompt ? ButtonAction::ConfirmPrompt : ButtonAction::None;
    case STATE_IDLE:
        // A channel that another user holds cannot be started.
        return use == ChannelUse::None ? ButtonAction::Start : ButtonAction::None;
    case STATE_INITIALIZING:
        return use == ChannelUse::InitialisationWait ? ButtonAction::CancelInitialisation : ButtonAction::None;
    case STATE_STIRRING:
        return use == ChannelUse::ChannelWindow ? ButtonAction::CancelStirring : ButtonAction::None;
    case STATE_RECORDING:
        return use == ChannelUse::ChannelWindow ? ButtonAction::StartStop : ButtonAction::None;
    default:
        return ButtonAction::None;
    }
}

CInstrumentSupervisor::CInstrumentSupervisor(ISupervisedView& view, CUsbDeviceList* pDevices,
                                             CChannelOccupancy& occupancy, CMeasurementEngine& engine,
                                             CSettingsStore& settings, QObject* parent)
    : QObject(parent), m_view(view), m_pDevices(pDevices), m_occupancy(occupancy), m_engine(engine),
      m_settings(settings)
{
    m_timeStart = Clock().NowMs();
}

// Identity is read from channel 0 only; a channel or von Willebrand window that is recording marks
// its channel so that its data is not reset.
SupervisionInput CInstrumentSupervisor::ReadInput()
{
    SupervisionInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.bRunning[ch] = m_engine.IsReadingThreadRunning(ch);
        in.nSettingsSent[ch] = m_engine.GetSettingsSent(ch);
        const ChannelUse use = m_occupancy.GetUse(ch);
        if (use == ChannelUse::ChannelWindow || use == ChannelUse::WillebrandWindow)
            if (const IChannelHolder* h = m_occupancy.GetHolder(ch))
                in.bRecording[ch] = h->IsRecording();
    }
    in.nSerial0 = m_engine.GetSerialNumber(0);
    in.nModel0 = m_engine.GetModel(0);
    in.nProductId0 = m_engine.GetProductId(0);
    return in;
}

void CInstrumentSupervisor::OnTimer1()
{
    // So that a document is always open: once, a second after the start.
    // Its dialog is modal inside this tick; ticks meanwhile do not open it again.
    if (!m_bStartupOpenDone && Clock().NowMs() - m_timeStart >= 1000) {
        m_bStartupOpenDone = true;
        m_view.OnStartupOpen();
    }
    std::vector<CHidDeviceInfo> devices;
    EnumerateHidDevices(devices);
    // The plan is built from this tick's devices and the state the last pass left, then carried
    // out at once.
    Execute(PlanSupervisionPass(devices, ReadInput(), m_state));
}

void CInstrumentSupervisor::Execute(const SupervisionPlan& plan)
{
    // The state is stored before any step runs, so a tick that runs while a later step shows a
    // message starts from this pass's state.
    m_state = plan.state;
    std::vector<int> menus;
    for (const SupervisionAction& a : plan.actions) {
        const int ch = a.nChannel;
        switch (a.step) {
        case SupervisionStep::StartReadingThread: {
            // The engine is given the block's address, so the parameters are copied into a member
            // that outlives this call.
            CChannelParam& block = a.param.nProductId == TWO_CHANNEL_PRODUCT_ID ? m_paramTwoChannel
                                                                               : m_paramOneChannel[ch];
            block = a.param;
            m_engine.StartChannelReading(&block);
            break;
        }
        case SupervisionStep::ClearSerialNumber: m_engine.ClearSerialNumber(ch); break;
        case SupervisionStep::ClearModel: m_engine.ClearModel(ch); break;
        case SupervisionStep::ResetChannelData: m_engine.ResetChannelData(ch); break;
        case SupervisionStep::EnableIndicators: SetIndicators(ch, false); break;
        case SupervisionStep::DisableIndicators: SetIndicators(ch, true); break;
        case SupervisionStep::SetDeviceSerial: m_settings.SetDeviceSerial(a.nValue); break;
        case SupervisionStep::ReloadSlopeSettings: m_view.ReloadSlopeSettings(); break;
        case SupervisionStep::LoadChannelSettings: m_view.GetChannelSettings().Load(m_settings); break;
        case SupervisionStep::MarkSettingsSent: m_engine.MarkSettingsSent(ch); break;
        case SupervisionStep::SendStoredSettings: SendStoredSettings(ch); break;
        case SupervisionStep::StopChannel: m_engine.StopChannelReading(ch); break;
        // Calibration loads are only collected here and run after the status update.
        case SupervisionStep::LoadWaterCalibrationAndMenu: menus.push_back(ch); break;
        }
    }
    UpdateInstrumentStatus();
    for (int ch : menus)
        LoadWaterCalibrationAndMenu(ch);
}

void CInstrumentSupervisor::SetIndicators(int ch, bool bDisable) { m_view.SetIndicatorsDisabled(ch, bDisable); }

void CInstrumentSupervisor::SendStoredSettings(int k)
{
    const CChannelSettings& s = m_view.GetChannelSettings();
    // The engine reports stirring speed in hundreds: a setting of 1200 matches a reported 12, and
    // nothing is sent.
    if (m_engine.GetStirringSpeed(k) * 100 != s.m_nRPM[k])
        m_engine.SetStirringSpeed(k, s.m_nRPM[k]);
    // With temperature off only a heater that is on is switched off; otherwise the set point is
    // sent only when it differs.
    if (s.m_bTemperatureOff[k]) {
        if (m_engine.IsTemperatureOn(k))
            m_engine.TemperatureOff(k);
    } else if (m_engine.GetTemperatureSetPoint(k) != s.m_nTemperature[k]) {
        m_engine.SetTemperature(k, s.m_nTemperature[k]);
    }
}

void CInstrumentSupervisor::LoadWaterCalibrationAndMenu(int ch)
{
    m_view.SetChannelMenuCalibrated(ch, m_settings.LoadWaterCalibration(ch));
}

void CInstrumentSupervisor::UpdateInstrumentStatus()
{
    bool bPresent = false;
    // The device text is cleared when the list holds any of the four product ids at index 0, and
    // shows the not-found text otherwise, also when there is no list.
    for (int pid : {TWO_CHANNEL_PRODUCT_ID, 0x0231, 0x0230, 0x0232})
        bPresent = bPresent || (m_pDevices && m_pDevices->GetDevice(INSTRUMENT_VENDOR_ID, pid, 0) != nullptr);
    m_view.SetDeviceText(bPresent ? QString() : LoadText(IDS_DEVICE_NOT_FOUND));
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        QString temperature;
        // An out-of-range reading shows ">42" when the engine gives 43, and "<25" for any other
        // value.
        if (!m_engine.IsTemperatureOutOfRange(k))
            temperature = QString::number(m_engine.GetTemperature(k));
        else
            temperature = m_engine.GetTemperature(k) == 43 ? QStringLiteral(">42") : QStringLiteral("<25");
        m_view.SetIndicatorTexts(k, temperature, QString::number(m_engine.GetStirringSpeed(k) * 100));
    }
}

void CInstrumentSupervisor::OnTimer2()
{
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        if (m_engine.GetButton(k) == 0)
            continue;
        // The press is consumed in every state.
        m_engine.ClearButton(k);
        const ChannelUse use = m_occupancy.GetUse(k);
        const ButtonAction action = DecideButtonAction(m_engine.GetState(k), use);
        if (action == ButtonAction::None)
            continue;
        // Start goes straight to the view, which starts the channel as its Start command does.
        if (action == ButtonAction::Start) {
            m_view.StartChannel(k);
            continue;
        }
        // Posted, as the holder's answer may take its window away; it goes
        // only to the user that held the channel at the press.
        QMetaObject::invokeMethod(
            this,
            [this, k, use, action] {
                // The use is checked again when the posted call runs, so a press is dropped if the
                // channel changed hands meanwhile.
                if (m_occupancy.GetUse(k) != use)
                    return;
                if (IChannelHolder* h = m_occupancy.GetHolder(k))
                    h->OnInstrumentButton(k, action);
            },
            Qt::QueuedConnection);
    }
}

} // namespace zorv
