// The instrument supervision: a pass's decisions on tables of devices and
// engine states, the button per state, and the passes carried out on the
// simulated instrument with real reading threads.
#include "channels/channelwindow.h"
#include "channels/indicatorstatic.h"
#include "instrument/usbdevicelist.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/commandids.h"
#include "session/channelsettings.h"
#include "session/instrumentsupervisor.h"
#include "tests/support/enginetestaccess.h"
#include "tests/support/hidlog.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"
#include "tests/support/waitfor.h"
#include "view/slopesettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zorv::test {
namespace {

// Builds a HID device entry for the plan tables; the vendor defaults to the instrument's so a test
// can pass a foreign one, and the path comes from pid * 10 + version, e.g. 0x0230 (560) with
// version 2 gives "/dev/hidraw5602".
CHidDeviceInfo Device(int pid, int version, const QString& serial = QString(), int vid = INSTRUMENT_VENDOR_ID)
{
    CHidDeviceInfo d;
    d.nVendorId = vid;
    d.nProductId = pid;
    d.nVersion = version;
    d.strSerial = serial;
    d.strPath = QStringLiteral("/dev/hidraw%1").arg(pid * 10 + version);
    return d;
}

// One word per action: "start0" (with "/two" for the two-channel block), "reset1", ...
QStringList Describe(const SupervisionPlan& plan)
{
    // Turns the plan's actions into one word each, in the plan's order, so every expectation can
    // be written as a space-separated string and compared whole.
    QStringList out;
    for (const SupervisionAction& a : plan.actions) {
        const QString n = QString::number(a.nChannel);
        switch (a.step) {
        case SupervisionStep::StartReadingThread:
            // "/two" is added only when the start carries the two-channel product id; one-channel
            // starts leave it 0, as the test of the enumeration order checks.
            out << QStringLiteral("start") + n + (a.param.nProductId == TWO_CHANNEL_PRODUCT_ID ? "/two" : "");
            break;
        case SupervisionStep::ClearSerialNumber: out << "serial0ff" + n; break;
        case SupervisionStep::ClearModel: out << "model0ff" + n; break;
        case SupervisionStep::ResetChannelData: out << "reset" + n; break;
        case SupervisionStep::EnableIndicators: out << "on" + n; break;
        case SupervisionStep::DisableIndicators: out << "off" + n; break;
        // This step carries the serial in nValue rather than a channel, so its word holds the
        // serial number, e.g. "suffix1047".
        case SupervisionStep::SetDeviceSerial: out << QStringLiteral("suffix%1").arg(a.nValue); break;
        case SupervisionStep::ReloadSlopeSettings: out << "slopes"; break;
        case SupervisionStep::LoadChannelSettings: out << "settings"; break;
        case SupervisionStep::MarkSettingsSent: out << "sent" + n; break;
        case SupervisionStep::SendStoredSettings: out << "send" + n; break;
        case SupervisionStep::StopChannel: out << "stop" + n; break;
        case SupervisionStep::LoadWaterCalibrationAndMenu: out << "menu" + n; break;
        }
    }
    return out;
}

// Splits an expectation string on spaces, dropping empty pieces so a doubled space adds no word.
QStringList Words(const char* s) { return QString::fromLatin1(s).split(' ', Qt::SkipEmptyParts); }

TEST(SupervisionPass, TwoChannelDeviceFromThreadStartToSettingsSent)
{
    // A single two-channel device of version 0; the inputs below go step by step from no thread,
    // to a running thread reporting model 220, to one that also reports serial 1047.
    const std::vector<CHidDeviceInfo> two = {Device(0x0220, 0)};
    SupervisionInput idle;
    SupervisionInput running;
    running.bRunning[0] = true;
    running.nModel0 = 220;
    SupervisionInput identified = running;
    identified.nSerial0 = 1047;
    // A state as after an earlier pass that already took the device up with serial 1047.
    SupervisionState ready;
    ready.m_bDeviceReady = 1;
    ready.m_nSerial = 1047;
    const struct {
        const char* what;
        SupervisionInput in;
        SupervisionState st;
        const char* actions;
        int nReady;
    } cases[] = {
        // Channel 1 keeps its indicators: the device carries it.
        {"no thread", idle, ready, "start0/two serial0ff0 model0ff0 reset0 reset1 stop1 stop2 off2 stop3 off3", 0},
        {"no serial yet", running, {}, "on0 on1 stop1 stop2 off2 stop3 off3", 0},
        {"serial arrived", identified, {},
         "on0 on1 suffix1047 slopes settings send0 send1 stop1 stop2 off2 stop3 off3 menu0 menu1", 1},
        {"taken up before", identified, ready, "on0 on1 stop1 stop2 off2 stop3 off3", 1},
    };
    // Each case checks the plan's words, the readiness it leaves, and that the two-channel device
    // is taken whatever the thread's progress.
    for (const auto& c : cases) {
        const SupervisionPlan plan = PlanSupervisionPass(two, c.in, c.st);
        EXPECT_EQ(Describe(plan), Words(c.actions)) << c.what;
        EXPECT_EQ(plan.state.m_bDeviceReady, c.nReady) << c.what;
        EXPECT_TRUE(plan.bTwoChannelTaken);
    }
    // The serial and model reported by channel 0 pass into the new state; the first action here is
    // "on0", which names no device path.
    const SupervisionPlan plan = PlanSupervisionPass(two, identified, {});
    EXPECT_EQ(plan.state.m_nSerial, 1047);
    EXPECT_EQ(plan.state.m_nModel, 220);
    EXPECT_EQ(plan.actions[0].param.strDevicePath, QString());
    // With no thread running the first action starts one, and only that start names the device's
    // path and its index 0 in the enumerated list.
    const SupervisionPlan start = PlanSupervisionPass(two, idle, {});
    EXPECT_EQ(start.actions[0].param.strDevicePath, two[0].strPath);
    EXPECT_EQ(start.actions[0].param.nDeviceIndex, 0);
}

TEST(SupervisionPass, TheFirstArrangementEnumeratedExcludesTheOther)
{
    const CHidDeviceInfo two = Device(0x0220, 0);
    const CHidDeviceInfo one = Device(0x0230, 0, QStringLiteral("1047K1"));
    // Same product id as the two-channel block but another vendor id, so the plan must ignore it.
    const CHidDeviceInfo other = Device(0x0220, 0, QString(), 0x1234); // not the instrument's vendor
    // The foreign device comes first, but the two-channel device is the first of the instrument's,
    // so the one-channel device is left out and no serial filter is set.
    const SupervisionPlan twoFirst = PlanSupervisionPass({other, two, one}, {}, {});
    EXPECT_TRUE(twoFirst.bTwoChannelTaken);
    EXPECT_FALSE(twoFirst.bOneChannelTaken);
    EXPECT_TRUE(twoFirst.state.m_strSerialFilter.isEmpty());
    // With the one-channel device first, channel 0 is started from it and the two-channel device
    // is left out; its words come in a different order from the two-channel start.
    const SupervisionPlan oneFirst = PlanSupervisionPass({one, two}, {}, {});
    EXPECT_FALSE(oneFirst.bTwoChannelTaken);
    EXPECT_EQ(Describe(oneFirst), Words("start0 reset0 serial0ff0 stop1 off1 stop2 off2 stop3 off3"));
    EXPECT_EQ(oneFirst.actions[0].param.nProductId, 0); // never filled for one-channel devices
    // Only the vendor's devices count; a two-channel device with a version is none.
    EXPECT_EQ(Describe(PlanSupervisionPass({other, Device(0x0220, 1)}, {}, {})),
              Words("stop0 off0 stop1 off1 stop2 off2 stop3 off3"));
}

TEST(SupervisionPass, OneChannelDevicesOfOneInstrumentOnly)
{
    // Each case gives the enumerated devices, the serial filter held before the pass, the filter
    // the pass leaves and the channels found.
    const struct {
        const char* what;
        std::vector<CHidDeviceInfo> devices;
        QString filterBefore;
        QString filter;
        std::vector<int> found;
    } cases[] = {
        {"first sets the filter",
         {Device(0x0230, 0, "1047K1"), Device(0x0231, 1, "1047K2"), Device(0x0232, 2, "2210K1")}, "", "1047", {0, 1}},
        {"no K", {Device(0x0230, 3, "1047")}, "", "1047", {3}},
        {"kept filter", {Device(0x0230, 0, "2210K1"), Device(0x0230, 1, "1047K2")}, "1047", "1047", {1}},
        {"version 4 is no channel", {Device(0x0230, 4, "5K1"), Device(0x0230, 2, "6K3")}, "", "6", {2}},
        {"nothing taken empties it", {Device(0x0230, 0, "2210K1")}, "1047", "", {}},
    };
    for (const auto& c : cases) {
        // Every case starts from a state that holds nothing but the earlier filter.
        SupervisionState st;
        st.m_strSerialFilter = c.filterBefore;
        const SupervisionPlan plan = PlanSupervisionPass(c.devices, {}, st);
        EXPECT_EQ(plan.state.m_strSerialFilter, c.filter) << c.what;
        std::vector<int> found;
        // The channel a device serves follows its version: in "version 4 is no channel" the device
        // "6K3" of version 2 is found on channel 2, and its serial sets the filter to "6".
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (plan.bFound[ch])
                found.push_back(ch);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(SupervisionPass, OneChannelSettingsAreSentOncePerReadingThread)
{
    // Two one-channel devices of instrument 1047, for channels 0 and 1, both with running threads;
    // channel 0 reports the serial.
    const std::vector<CHidDeviceInfo> devices = {Device(0x0232, 0, "1047K1"), Device(0x0232, 1, "1047K2")};
    SupervisionInput in;
    in.bRunning[0] = in.bRunning[1] = true;
    in.nProductId0 = 0;
    in.nSerial0 = 1047;
    // A first pass from an empty state takes the device up and sends each channel's settings, each
    // "sent" flag coming before its "send".
    SupervisionPlan plan = PlanSupervisionPass(devices, in, {});
    // The flag before anything that may show a message; the messages last.
    EXPECT_EQ(Describe(plan), Words("on0 suffix1047 slopes settings sent0 send0 on1 sent1 send1 stop2 off2 stop3 "
                                    "off3 menu0 menu1"));
    // With product id 0 the state's model stays 0, unlike the two-channel case where 220 was taken
    // over.
    EXPECT_EQ(plan.state.m_nModel, 0);

    // Once both threads report their settings sent, a pass from the earlier state only enables
    // indicators and stops the two unused channels.
    in.nSettingsSent[0] = in.nSettingsSent[1] = 1;
    EXPECT_EQ(Describe(PlanSupervisionPass(devices, in, plan.state)), Words("on0 on1 stop2 off2 stop3 off3"));

    // A new thread for channel 1 (its flag 0 again): only channel 1 again.
    in.nSettingsSent[1] = 0;
    // Only channel 1's flag is 0 again, so only channel 1's settings and menu are done once more.
    EXPECT_EQ(Describe(PlanSupervisionPass(devices, in, plan.state)),
              Words("on0 on1 sent1 send1 stop2 off2 stop3 off3 menu1"));

    // Devices for channels 2 to 4 only: no serial from channel 1, nothing is sent.
    const std::vector<CHidDeviceInfo> upper = {Device(0x0230, 1, "1047K2"), Device(0x0230, 2, "1047K3")};
    // Threads run for channels 1 and 2 only; channel 0 has no thread and so reports no serial.
    SupervisionInput noFirst;
    noFirst.bRunning[1] = noFirst.bRunning[2] = true;
    // Without channel 0's serial the state keeps serial 0 and stays not ready, and no suffix,
    // slopes or settings come into the plan.
    const SupervisionPlan none = PlanSupervisionPass(upper, noFirst, {});
    EXPECT_EQ(Describe(none), Words("on1 on2 stop0 off0 stop3 off3"));
    EXPECT_EQ(none.state.m_nSerial, 0);
    EXPECT_EQ(none.state.m_bDeviceReady, 0);

    // A thread started anew clears readiness until the serial comes again.
    SupervisionState ready = plan.state;
    // The same input with channel 1's thread no longer running, from a state that was ready.
    SupervisionInput restarted = in;
    restarted.bRunning[1] = false;
    // A pass that has to start channel 1's thread again leaves the device not ready.
    EXPECT_EQ(PlanSupervisionPass(devices, restarted, ready).state.m_bDeviceReady, 0);
}

TEST(SupervisionPass, AChannelWhoseWindowRecordsKeepsItsDataWhenANewThreadStarts)
{
    // Channels 1 and 2 report their windows recording.
    SupervisionInput recording;
    recording.bRecording[1] = true;
    recording.bRecording[2] = true;
    // Against the first test's "no thread" case, channel 1 loses "reset1": its data stays; channel
    // 2, not served by the device, is still stopped and disabled.
    EXPECT_EQ(Describe(PlanSupervisionPass({Device(0x0220, 0)}, recording, {})),
              Words("start0/two serial0ff0 model0ff0 reset0 stop1 stop2 off2 stop3 off3"));
    // Channel 2 is started without "reset2" because it records, while channel 3 is reset; channels
    // 0 and 1 have no device and are stopped.
    EXPECT_EQ(Describe(PlanSupervisionPass({Device(0x0230, 2, "1047K3"), Device(0x0230, 3, "1047K4")}, recording, {})),
              Words("start2 serial0ff2 start3 reset3 serial0ff3 stop0 off0 stop1 off1"));
}

TEST(SupervisionButton, ThePressDoesWhatTheStateAndTheUserCallFor)
{
    using U = ChannelUse;
    using A = ButtonAction;
    // Each row pairs an engine state and the channel's current user with the action a button press
    // must produce.
    const struct {
        int nState;
        U use;
        A action;
    } cases[] = {
        {STATE_WAIT_CUVETTE, U::CuvettePrompt, A::ConfirmPrompt},
        {STATE_WAIT_CUVETTE, U::None, A::None},
        {STATE_IDLE, U::None, A::Start},
        {STATE_IDLE, U::Counter, A::None}, // cannot be claimed
        {STATE_INITIALIZING, U::InitialisationWait, A::CancelInitialisation},
        {STATE_INITIALIZING, U::CuvettePrompt, A::None},
        {STATE_STIRRING, U::ChannelWindow, A::CancelStirring},
        {STATE_STIRRING, U::ShapeFactor, A::None},
        {STATE_RECORDING, U::ChannelWindow, A::StartStop},
        {STATE_RECORDING, U::WillebrandWindow, A::None}, // a window of its own
        {STATE_WATER_CALIBRATION, U::WaterCalibration, A::None},
    };
    // The failure message writes the state and the user as numbers to show which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(DecideButtonAction(c.nState, c.use), c.action) << c.nState << " " << static_cast<int>(c.use);
}

// The session as the supervision sees it, with the view's indicators.
struct FakeView : ISupervisedView {
    // Each channel gets a temperature and a stirring indicator with no parent widget, bound to the
    // engine, so tests can read what the supervision reported.
    explicit FakeView(CMeasurementEngine& e, CSettingsStore& s) : settings(s)
    {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            temp[ch] = std::make_unique<CIndicatorStatic>(ch, CIndicatorStatic::KIND_TEMPERATURE, nullptr, &e);
            stir[ch] = std::make_unique<CIndicatorStatic>(ch, CIndicatorStatic::KIND_STIRRING, nullptr, &e);
        }
    }
    // Counts opens and can run pNested to act as ticks that arrive while the Open dialog is up.
    void OnStartupOpen() override
    {
        ++nOpens;
        if (pNested)
            pNested(); // ticks that run while the Open dialog is up
    }
    CChannelSettings& GetChannelSettings() override { return channelSettings; }
    // Loads from the fixture's settings store, so slope values written to the registry before the
    // device was known reach the test.
    void ReloadSlopeSettings() override { slopes.Load(settings); }
    // Records each menu call in order as (channel, calibrated).
    void SetChannelMenuCalibrated(int ch, bool b) override { menus.push_back({ch, b}); }
    // The view's status-bar indicators show what the supervision reports.
    void SetIndicatorsDisabled(int ch, bool b) override
    {
        temp[ch]->SetDisabled(b);
        stir[ch]->SetDisabled(b);
    }
    void SetIndicatorTexts(int ch, const QString& t, const QString& s) override
    {
        temp[ch]->setText(t);
        stir[ch]->setText(s);
    }
    void SetDeviceText(const QString& t) override { text = t; }
    // As the frame's Start command of the channel.
    void StartChannel(int ch) override { starts.push_back(kChannelStartId[ch]); }

    CSettingsStore& settings;
    CChannelSettings channelSettings;
    CSlopeSettings slopes;
    std::unique_ptr<CIndicatorStatic> temp[CHANNEL_COUNT], stir[CHANNEL_COUNT];
    // Starts as "unset" so a test can tell that an empty text was really set.
    QString text = QStringLiteral("unset");
    std::vector<std::pair<int, bool>> menus;
    std::vector<int> starts;
    int nOpens = 0;
    std::function<void()> pNested;
};

struct Fixture {
    // Points the registry at the temporary folder so every registry write of a test stays there.
    Fixture() { Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry"))); }
    ~Fixture()
    {
        // The destructor body runs before any member is destroyed, so the reading threads end
        // while the simulated instrument and the engine still exist.
        e->StopAllReadingThreads();
        Registry::SetBaseFolder(QString());
    }
    // The commands other than the stirrer's off, which each reading thread sends first.
    std::vector<std::vector<uint8_t>> Commands(const QString& path)
    {
        // Keeps every written report except those with bytes 2, 3 and 4 equal to 0, 128 and 0,
        // which this fixture treats as the stirrer's off; it reads those bytes without checking
        // the report's length.
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : sim.Written(path))
            if (!(r[2] == 0 && r[3] == 128 && r[4] == 0))
                out.push_back(r);
        return out;
    }

    QTemporaryDir dir;
    TestClock clock;
    SimInstrument sim;
    LogLines log;
    // Members are built in declaration order, so view and sup must stay after the engine, store,
    // occupancy and device list they refer to.
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CChannelOccupancy occupancy;
    CUsbDeviceList devices;
    FakeView view{*e, settings};
    CInstrumentSupervisor sup{view, &devices, occupancy, *e, settings};
};

TEST(Supervision, TwoChannelInstrumentGetsItsOwnSettingsOnce)
{
    Fixture f;
    // The instrument's own sections, and slopes stored before it was known.
    Registry reg;
    // Settings of instrument 1047 are stored under sections ending in "_ZVQ1047", the suffix the
    // supervision takes once the serial is known.
    reg.WriteInt("Cuvettes_ZVQ1047", "RPM_0", 1000);
    reg.WriteInt("Cuvettes_ZVQ1047", "Temperature_0", 40);
    reg.WriteInt("Cuvettes_ZVQ1047", "RPM_1", 600);
    reg.WriteInt("Cuvettes_ZVQ1047", "bTemperature_off_1", 1);
    reg.WriteInt("Cuvettes_ZVQ1047", "RecordLen_1", 120);
    reg.WriteInt("Painting_ZVQ1047", "Slope_window_half_interval", 7);
    reg.WriteInt("Willebrand_ZVQ1047", "Second_slope_window_half_interval", 5);
    const QString path = f.sim.PlugTwoChannel();
    f.sim.SetSerialNumber(path, 1047);

    // The first tick only starts the thread; the device is found, so the device text is empty, but
    // not ready.
    f.sup.OnTimer1();
    EXPECT_EQ(f.e->GetReadingThreadCount(), 1);
    EXPECT_FALSE(f.sup.IsDeviceReady());
    EXPECT_TRUE(f.view.text.isEmpty()); // the device is there
    ASSERT_TRUE(WaitFor([&] { return f.e->IsReadingThreadRunning(0) && f.e->GetSerialNumber(0) == 1047; }));

    // The second tick sees the serial and takes the device up, loading its settings.
    f.sup.OnTimer1();
    EXPECT_TRUE(f.sup.IsDeviceReady());
    EXPECT_EQ(f.sup.GetSerial(), 1047);
    EXPECT_EQ(f.sup.GetModel(), 220);
    EXPECT_EQ(f.settings.GetDeviceSuffix(), "_ZVQ1047");
    // Channel 1 gets the stored record length 120; channel 0 had none stored and keeps 300.
    EXPECT_EQ(f.view.channelSettings.m_nRecordLen[1], 120);
    EXPECT_EQ(f.view.channelSettings.m_nRecordLen[0], 300);
    EXPECT_EQ(f.view.slopes.m_nSlopeHalfInterval, 7);
    // No first Willebrand half-interval was stored, so it keeps 10.
    EXPECT_EQ(f.view.slopes.m_nWillebrandHalf1, 10);
    EXPECT_EQ(f.view.slopes.m_nWillebrandHalf2, 5);
    EXPECT_EQ(f.view.menus, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
    // Speed and set-point of channel 1, speed and "off" of channel 2, each once.
    const std::vector<std::vector<uint8_t>> sent = {CommandReport({0, 0, 10, 0}), CommandReport({0, 40, 0, 0}),
                                                    CommandReport({1, 0, 6, 0}), CommandReport({1, 255, 0, 0})};
    EXPECT_EQ(f.Commands(path), sent);
    EXPECT_TRUE(f.view.temp[0]->IsColouring());
    EXPECT_TRUE(f.view.temp[1]->IsColouring());
    EXPECT_FALSE(f.view.temp[2]->IsColouring());

    // Two more ticks send nothing again and start no second thread.
    f.sup.OnTimer1();
    f.sup.OnTimer1();
    EXPECT_EQ(f.Commands(path), sent);
    EXPECT_EQ(f.e->GetReadingThreadCount(), 1);

    // Unplugged: the thread ends, the next pass stops the channel.
    f.sim.Unplug(path);
    // The device list learns of the removal; the thread's end is awaited before the pass that
    // stops the channel.
    f.devices.OnDeviceChange(DEVICE_REMOVE_COMPLETE, path);
    ASSERT_TRUE(WaitFor([&] { return !f.e->IsReadingThreadRunning(0); }));
    f.sup.OnTimer1();
    EXPECT_EQ(f.view.text, "Device not found");
    EXPECT_FALSE(f.view.temp[0]->IsColouring());
    EXPECT_TRUE(CEngineTestAccess::Stop(*f.e, 0).IsSet());
}

TEST(Supervision, ADevicePluggedInLaterIsOpenedOnce)
{
    Fixture f;
    // Each tick without an instrument stops every channel, so channel 2's stop is set before any
    // device is plugged.
    for (int i = 0; i < 3; ++i)
        f.sup.OnTimer1(); // no instrument: every channel stopped each second
    EXPECT_TRUE(CEngineTestAccess::Stop(*f.e, 2).IsSet());
    const QString path = f.sim.PlugOneChannel(2, 0x0230, QStringLiteral("1047K3"));
    f.sup.OnTimer1();
    // The open is logged just after the device counts as connected.
    ASSERT_TRUE(WaitFor([&] { return f.e->m_device[2].IsConnected() && f.log.Count(" Open device ") > 0; }));
    // Five more ticks a second apart must neither open the device again nor close it.
    for (int i = 0; i < 5; ++i) {
        f.clock.Advance(1000);
        f.sup.OnTimer1();
    }
    EXPECT_TRUE(f.e->m_device[2].IsConnected());
    EXPECT_EQ(f.log.Count(" Open device "), 1);
    EXPECT_EQ(f.log.Count(" Close device "), 0);
    // The filter is the serial's part before "K" of the device "1047K3".
    EXPECT_EQ(f.sup.GetState().m_strSerialFilter, "1047");
}

TEST(Supervision, TheRecordingWindowTellsTheSupervisionToKeepItsPoints)
{
    Fixture f;
    // A channel window that always reports recording, so the pass must keep channel 0's points.
    struct Window : IChannelWindow {
        QWidget* GetWidget() override { return nullptr; }
        int GetChannel() const override { return 0; }
        void Init(IChannelWindowOwner*, int, const QString&) override {}
        void OnInstrumentButton(int, ButtonAction) override {}
        bool IsRecording() const override { return true; }
    } window;
    ASSERT_TRUE(f.occupancy.Claim(0, ChannelUse::ChannelWindow, &window));
    // Points set before the tick; the count must not fall below 100 after the thread starts.
    f.e->m_nPoints[0] = 100; // recorded before the device went away
    f.sim.PlugOneChannel(0, 0x0230, QStringLiteral("1047K1"));
    f.sup.OnTimer1();
    EXPECT_EQ(f.e->GetReadingThreadCount(), 1);
    EXPECT_GE(f.e->GetPointCount(0), 100);
}

TEST(Supervision, StatusTextsOfTemperatureAndStirring)
{
    Fixture f;
    const struct {
        uint8_t temperatureByte;
        uint8_t speedByte;
        const char* temperature;
        const char* stirring;
    } cases[] = {
        {24 << 1, 8, "<25", "800"},
        {43 << 1, 12, ">42", "1200"},
        {(37 << 1) | 0x80, 0, "37", "0"},
    };
    for (const auto& c : cases) {
        // Byte 8 of channel 3's status holds the temperature shifted left by one, byte 11 the
        // speed in hundreds; e.g. 24 << 1 shows "<25", 43 << 1 shows ">42", and with bit 0x80 set
        // 37 still shows "37".
        f.e->m_status[3][8] = c.temperatureByte;
        f.e->m_status[3][11] = c.speedByte;
        f.sup.UpdateInstrumentStatus();
        EXPECT_EQ(f.view.temp[3]->text(), c.temperature);
        EXPECT_EQ(f.view.stir[3]->text(), c.stirring);
    }
    // No device was plugged, so the device text stays "Device not found".
    EXPECT_EQ(f.view.text, "Device not found");
}

TEST(Supervision, TheButtonReachesTheChannelsUserAndIsConsumed)
{
    Fixture f;
    struct Holder : IChannelHolder {
        void OnInstrumentButton(int ch, ButtonAction a) override { got.push_back({ch, a}); }
        std::vector<std::pair<int, ButtonAction>> got;
    } prompt, window;
    ASSERT_TRUE(f.occupancy.Claim(1, ChannelUse::CuvettePrompt, &prompt));
    ASSERT_TRUE(f.occupancy.Claim(2, ChannelUse::ChannelWindow, &window));
    // One channel per case: a cuvette prompt, a channel window recording, a recording with no
    // window, and an idle channel.
    f.e->SetStateWaitCuvette(1);
    f.e->SetStateRecording(2);
    f.e->SetStateRecording(3); // a recording without a channel window of the frame
    f.e->SetStateIdle(0);
    for (int ch = 0; ch < 4; ++ch)
        f.e->m_status[ch][21] = 1;
    f.sup.OnTimer2();
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(f.e->GetButton(ch), 0) << ch;
    // Only the idle channel 0 is started directly, through the view.
    EXPECT_EQ(f.view.starts, std::vector<int>{ID_CH1_START}); // channel 1 was idle
    // The users hear of it from the event loop.
    EXPECT_TRUE(prompt.got.empty());
    // The actions reach the users only once queued events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.got, (std::vector<std::pair<int, ButtonAction>>{{1, ButtonAction::ConfirmPrompt}}));
    EXPECT_EQ(window.got, (std::vector<std::pair<int, ButtonAction>>{{2, ButtonAction::StartStop}}));

    // A user that gave the channel up before the answer came hears nothing.
    f.e->m_status[1][21] = 1;
    f.sup.OnTimer2();
    f.occupancy.Release(1, ChannelUse::CuvettePrompt, &prompt);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.got.size(), 1u);
}

TEST(Supervision, TheDocumentDialogOpensOnceASecondAfterTheStart)
{
    Fixture f;
    // The first tick opens nothing; only a tick a second later opens the dialog.
    f.sup.OnTimer1();
    EXPECT_EQ(f.view.nOpens, 0);
    f.clock.Advance(1000);
    // Ticks that come while its dialog is up do not open it again.
    f.view.pNested = [&] { f.sup.OnTimer1(); };
    f.sup.OnTimer1();
    f.sup.OnTimer1();
    EXPECT_EQ(f.view.nOpens, 1);
    EXPECT_TRUE(f.sup.IsStartupOpenDone());
}

} // namespace
} // namespace zorv::test
