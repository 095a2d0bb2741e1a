// The channel part of the main frame: which channel commands are enabled,
// the screen quarters, and Start through prompt, initialisation wait and
// channel window on the simulated instrument, its device log showing the
// codes sent; a device lost under the prompt or the wait.
#include "channels/channelstart.h"
#include "channels/plainchannelwnd.h"
#include "channels/waitdlg.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/support/enginetestaccess.h"
#include "tests/support/hidlog.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zorv::test {
namespace {

TEST(ChannelCommands, EnabledByDevicesReadinessBusyFlagModelAndUser)
{
    using C = ChannelCommandContext;
    using U = ChannelUse;
    const CommandState E = CommandState::Enabled, D = CommandState::Disabled, N = CommandState::Unchanged;
    auto ready = [](C c) {
        c.bDeviceReady = true;
        return c;
    };
    C oneChannel0 = ready({});
    oneChannel0.bOneChannelDevice[0] = true;
    C twoChannel = ready({});
    twoChannel.bTwoChannelDevice = true;
    C versions0and2 = ready({});
    versions0and2.bOneChannelDevice[0] = versions0and2.bOneChannelDevice[2] = true;
    C notReady = oneChannel0;
    notReady.bDeviceReady = false;
    C busy = oneChannel0;
    busy.bBusy = true;
    auto model = [&](int m) {
        C c = oneChannel0;
        c.nModel = m;
        return c;
    };
    auto used = [&](U u) {
        C c = oneChannel0;
        c.use[0] = u;
        return c;
    };
    const struct {
        const char* what;
        C c;
        int nId;
        CommandState state;
    } cases[] = {
        {"one-channel 0", oneChannel0, ID_CH1_START, E},
        {"one-channel 0", oneChannel0, ID_CH2_START, D},
        {"two-channel", twoChannel, ID_CH1_CALIBRATE, E},
        {"two-channel", twoChannel, ID_CH2_SETTINGS, E},
        {"two-channel", twoChannel, ID_CH3_START, D},
        {"two-channel", twoChannel, ID_CH4_SETTINGS, D},
        {"versions 0, 2", versions0and2, ID_CH3_START, E},
        {"versions 0, 2", versions0and2, ID_CH2_START, D},
        {"not ready", notReady, ID_CH1_START, D},
        {"busy", busy, ID_CH1_SETTINGS, D},
        {"model 220", model(220), ID_COUNTER_NEW, D},
        {"model 220", model(220), ID_COUNTER_CALIBRATION, D},
        {"model 220", model(220), ID_SAP_RECORDING, D},
        {"model 220", model(220), ID_SHAPE_NEW, E},
        {"model 230", model(230), ID_EAP_RECORDING, D},
        {"model 230", model(230), ID_COUNTER_NEW, E},
        {"model 232", model(232), ID_SAP_RECORDING, E},
        {"model 0", model(0), ID_EAP_RECORDING, E},
        // Start again while its prompt is up; settings until a window or procedure.
        {"prompt", used(U::CuvettePrompt), ID_CH1_START, E},
        {"prompt", used(U::CuvettePrompt), ID_CH1_CALIBRATE, D},
        {"prompt", used(U::CuvettePrompt), ID_CH1_SETTINGS, E},
        {"wait", used(U::InitialisationWait), ID_CH1_START, D},
        {"wait", used(U::InitialisationWait), ID_CH1_SETTINGS, E},
        {"window", used(U::ChannelWindow), ID_CH1_START, D},
        {"window", used(U::ChannelWindow), ID_CH1_SETTINGS, D},
        {"calibration", used(U::WaterCalibration), ID_CH1_CALIBRATE, D},
        {"counter", used(U::Counter), ID_SHAPE_NEW, D},
        {"shape", used(U::ShapeFactor), ID_CH1_START, D},
        {"Willebrand", used(U::WillebrandWindow), ID_SAP_RECORDING, D},
        {"Willebrand", used(U::WillebrandWindow), ID_CH2_START, D},
        // Left as they are, whatever holds.
        {"window", used(U::ChannelWindow), ID_VWF_CALCULATION, N},
        {"busy", busy, ID_FILE_PRINT_PREVIEW, N},
        {"not ready", notReady, ID_DOSE_REPORT, N},
        {"any", oneChannel0, ID_FILE_SAVE, N},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelCommandState(c.nId, c.c), c.state) << c.what << " " << c.nId;
    EXPECT_EQ(CChannelStartSequence::UpdatedCommands().size(), 20u);
}

TEST(ChannelCommands, QuartersOfTheScreen)
{
    const QRect full(0, 0, 1920, 1080);
    EXPECT_EQ(ChannelQuarter(0, full), QRect(0, 540, 960, 540));
    EXPECT_EQ(ChannelQuarter(1, full), QRect(960, 540, 960, 540));
    EXPECT_EQ(ChannelQuarter(2, full), QRect(0, 0, 960, 540));
    EXPECT_EQ(ChannelQuarter(3, full), QRect(960, 0, 960, 540));
    // An odd area with its own origin: halves in integer division.
    const QRect odd(100, 50, 1001, 801);
    EXPECT_EQ(ChannelQuarter(1, odd), QRect(600, 450, 501, 401));
    EXPECT_EQ(ChannelCorner(0, odd), QPoint(100, 450));
    EXPECT_EQ(ChannelCorner(3, odd), QPoint(600, 50));
}

TEST(ChannelCommands, ClientAreaOfAFrameThatFillsAQuarter)
{
    struct Case {
        QRect frame;
        QMargins margins;
        QRect client;
    };
    const Case cases[] = {
        {QRect(0, 0, 960, 540), QMargins(), QRect(0, 0, 960, 540)},
        // A title bar of 20 and borders of 1 and 5: the client starts below the title.
        {QRect(0, 0, 960, 540), QMargins(1, 20, 1, 5), QRect(1, 20, 958, 515)},
        {QRect(960, 540, 960, 540), QMargins(4, 30, 4, 4), QRect(964, 570, 952, 506)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientRectInFrame(c.frame, c.margins), c.client) << c.margins.top();
}

struct Host : IChannelStartHost {
    bool IsDeviceReady() override { return true; }
    bool IsBusy() override { return false; }
    void CalibrateWithWater(int ch) override { calibrations.push_back(ch); }
    std::vector<int> calibrations;
};

// A window of the test, to follow what the channel part does with it.
struct TestWindow : QWidget, IChannelWindow {
    QWidget* GetWidget() override { return this; }
    int GetChannel() const override { return nChannel; }
    void Init(IChannelWindowOwner* p, int ch, const QString& c) override
    {
        pOwner = p;
        nChannel = ch;
        caption = c;
    }
    void OnInstrumentButton(int, ButtonAction) override {}
    IChannelWindowOwner* pOwner = nullptr;
    int nChannel = -1;
    QString caption;
};

struct Fixture {
    Fixture()
    {
        Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry")));
        path = sim.PlugOneChannel(0, 0x0232);
        // The device object alone: the test clock runs only as the test moves
        // it. Each channel's reading thread counts as running, so that no
        // channel's device is taken for lost.
        e->m_device[0].Open(path, READ_BUFFER_COUNT);
        for (int ch = 0; ch < 4; ++ch)
            CEngineTestAccess::Running(*e, ch)->Set();
        settings.SaveWaterCalibration(0, 3100.0);
    }
    ~Fixture()
    {
        for (int ch = 0; ch < 4; ++ch)
            CEngineTestAccess::Running(*e, ch)->Reset();
        Registry::SetBaseFolder(QString());
    }

    // Channel 1's device goes, and its reading thread ends; then it is back.
    void Unplug()
    {
        sim.Unplug(path);
        e->m_device[0].Close();
        CEngineTestAccess::Running(*e, 0)->Reset();
    }
    void Replug()
    {
        sim.Replug(path);
        CEngineTestAccess::Running(*e, 0)->Set();
        e->m_device[0].Open(path, READ_BUFFER_COUNT);
    }
    // The initialisation wait's 14 seconds pass.
    void InitialisationElapses()
    {
        clock.Advance(14000);
        if (CWaitDlg* wait = seq.GetInitWaitDlg(0); wait->isVisible())
            wait->OnTimer();
        RunEvents();
    }

    // The start codes sent to the device.
    std::vector<int> LedCodes()
    {
        std::vector<int> codes;
        for (const auto& r : sim.Written(path))
            if (r.size() > 4 && r[1] == 0 && r[2] == 0 && r[3] == 0)
                codes.push_back(r[4]);
        return codes;
    }
    void RunEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int PlainWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<CPlainChannelWnd*>(w) != nullptr;
        return n;
    }

    QTemporaryDir dir;
    TestClock clock;
    SimInstrument sim;
    LogLines log;
    QString path;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CChannelOccupancy occupancy;
    CUsbDeviceList devices;
    Host host;
    QWidget frame;
    CChannelStartSequence seq{host, &frame, &devices, occupancy, *e, settings};
};

TEST(ChannelStart, StartOkFourteenSecondsWindowThenIdle)
{
    Fixture f;
    ASSERT_TRUE(f.e->m_device[0].IsConnected());
    f.seq.OnChannelStart(ID_CH1_START);
    CInsertCuvetteDlg* prompt = f.seq.GetInsertDlg(0);
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->windowTitle(), "1 channel");
    EXPECT_EQ(f.e->GetState(0), STATE_WAIT_CUVETTE);
    EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::CuvettePrompt);
    // Start again while the prompt is up: state 0 and code 3 again.
    f.seq.OnChannelStart(ID_CH1_START);
    EXPECT_EQ(f.LedCodes(), (std::vector<int>{3, 3}));

    prompt->findChild<QPushButton*>("IDOK")->click();
    EXPECT_FALSE(prompt->isVisible());
    CWaitDlg* wait = f.seq.GetInitWaitDlg(0);
    ASSERT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->windowTitle(), "1 channel");
    EXPECT_EQ(wait->GetText(), "Initializing the channel");
    EXPECT_EQ(f.e->GetState(0), STATE_INITIALIZING);
    EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::InitialisationWait);

    // During the wait Start, the prompt's OK and the enabling leave it alone.
    f.seq.OnChannelStart(ID_CH1_START);
    prompt->OnOK();
    QAction start;
    start.setData(ID_CH1_START);
    f.seq.OnUpdateChannelCommand(&start);
    EXPECT_FALSE(start.isEnabled());
    EXPECT_EQ(f.e->GetState(0), STATE_INITIALIZING);
    EXPECT_EQ(f.LedCodes(), (std::vector<int>{3, 3, 1}));

    f.clock.Advance(13999);
    wait->OnTimer();
    f.RunEvents();
    EXPECT_EQ(f.seq.GetChannelWnd(0), nullptr);
    f.clock.Advance(1);
    wait->OnTimer();
    f.RunEvents();
    IChannelWindow* wnd = f.seq.GetChannelWnd(0);
    ASSERT_NE(wnd, nullptr);
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(wnd->GetWidget()->windowTitle(), "1 channel");
    EXPECT_TRUE(wnd->GetWidget()->isVisible());
    // Where it goes is the window system's; it fills a quarter.
    EXPECT_EQ(wnd->GetWidget()->size(), ChannelQuarter(0, ChannelScreen()).size());
    EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::ChannelWindow);
    EXPECT_EQ(f.occupancy.GetHolder(0), wnd);

    // A second Start makes no second window.
    f.seq.OnChannelStart(ID_CH1_START);
    f.RunEvents();
    EXPECT_EQ(f.PlainWindows(), 1);
    EXPECT_EQ(f.seq.GetChannelWnd(0), wnd);
    EXPECT_FALSE(prompt->isVisible());

    // The window asks to be closed: idle, code 2, the channel free, Start enabled.
    wnd->GetWidget()->close();
    f.RunEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.seq.GetChannelWnd(0), nullptr);
    EXPECT_EQ(f.PlainWindows(), 0);
    EXPECT_EQ(f.e->GetState(0), STATE_IDLE);
    EXPECT_TRUE(f.occupancy.IsFree(0));
    EXPECT_EQ(f.LedCodes(), (std::vector<int>{3, 3, 1, 2}));
    EXPECT_TRUE(f.host.calibrations.empty());
}

// The prompt, the wait and the window of each channel sit in its quarter by
// their frames, title bars included: a window placed by its client area would
// have its title bar above a top quarter, and off the screen.
TEST(ChannelStart, EachChannelsPromptWaitAndWindowSitInItsQuarterByTheirFrames)
{
    Fixture f;
    // A framed main window on the screen, as the program has.
    f.frame.setWindowTitle(QStringLiteral("zorv"));
    f.frame.setGeometry(300, 200, 400, 300);
    f.frame.show();
    const QMargins margins(f.frame.geometry().left() - f.frame.frameGeometry().left(),
                           f.frame.geometry().top() - f.frame.frameGeometry().top(),
                           f.frame.frameGeometry().right() - f.frame.geometry().right(),
                           f.frame.frameGeometry().bottom() - f.frame.geometry().bottom());
    ASSERT_FALSE(margins.isNull()) << "the platform frames no window";
    EXPECT_EQ(ExpectedFrameMargins(nullptr), margins);

    const QRect screen = ChannelScreen();
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        f.settings.SaveWaterCalibration(ch, 3100.0);
        const QRect quarter = ChannelQuarter(ch, screen);
        f.seq.OnChannelStart(kChannelStartId[ch]);
        CInsertCuvetteDlg* prompt = f.seq.GetInsertDlg(ch);
        ASSERT_TRUE(prompt->isVisible());
        EXPECT_EQ(prompt->frameGeometry().topLeft(), quarter.topLeft());
        prompt->OnOK();
        CWaitDlg* wait = f.seq.GetInitWaitDlg(ch);
        ASSERT_TRUE(wait->isVisible());
        EXPECT_EQ(wait->frameGeometry().topLeft(), quarter.topLeft());
        EXPECT_NE(wait->geometry().topLeft(), quarter.topLeft());

        f.clock.Advance(14000);
        wait->OnTimer();
        f.RunEvents();
        IChannelWindow* wnd = f.seq.GetChannelWnd(ch);
        ASSERT_NE(wnd, nullptr);
        QWidget* w = wnd->GetWidget();
        ASSERT_TRUE(w->isVisible());
        // The frame fills the quarter; the client area is the frame's inside.
        EXPECT_EQ(w->frameGeometry(), quarter);
        EXPECT_EQ(w->geometry(), ClientRectInFrame(quarter, margins));
        EXPECT_EQ(ExpectedFrameMargins(w), margins);
    }
}

TEST(ChannelStart, CancelOfThePromptOrTheWaitSetsIdle)
{
    enum Way { PromptCancel, PromptEscape, WaitCancel, WaitByButton };
    for (Way way : {PromptCancel, PromptEscape, WaitCancel, WaitByButton}) {
        Fixture f;
        f.seq.OnChannelStart(ID_CH1_START);
        CInsertCuvetteDlg* prompt = f.seq.GetInsertDlg(0);
        CWaitDlg* wait = f.seq.GetInitWaitDlg(0);
        if (way == PromptCancel) {
            prompt->findChild<QPushButton*>("IDCANCEL")->click();
        } else if (way == PromptEscape) {
            prompt->reject();
        } else {
            // The instrument's button confirms the prompt.
            f.seq.OnInstrumentButton(0, ButtonAction::ConfirmPrompt);
            ASSERT_TRUE(wait->isVisible()) << way;
            if (way == WaitCancel)
                wait->findChild<QPushButton*>("IDCANCEL")->click();
            else
                f.seq.OnInstrumentButton(0, ButtonAction::CancelInitialisation);
            f.RunEvents();
        }
        EXPECT_FALSE(prompt->isVisible()) << way;
        EXPECT_FALSE(wait->isVisible()) << way;
        EXPECT_EQ(f.e->GetState(0), STATE_IDLE) << way;
        EXPECT_TRUE(f.occupancy.IsFree(0)) << way;
        EXPECT_EQ(f.LedCodes().back(), 2) << way;
        // The time running out after the Cancel makes no window.
        f.clock.Advance(20000);
        wait->OnTimer();
        f.RunEvents();
        EXPECT_EQ(f.seq.GetChannelWnd(0), nullptr) << way;
    }
}

// A device lost under the prompt or the initialisation wait (noticed by the
// watch, or by the wait's end) ends the start: "Device not found", the
// channel idle and free, no window. The idle code goes out once the device is
// back, and Start then runs to a window as usual.
TEST(ChannelStart, ADeviceLostUnderThePromptOrTheWaitEndsTheStart)
{
    enum Phase { UnderThePrompt, UnderTheWait, AtTheWaitsEnd };
    for (Phase phase : {UnderThePrompt, UnderTheWait, AtTheWaitsEnd}) {
        SCOPED_TRACE(phase);
        Fixture f;
        RecordingPrompt prompt;
        EXPECT_FALSE(f.seq.IsWatchingDevices());
        f.seq.OnChannelStart(ID_CH1_START);
        EXPECT_TRUE(f.seq.IsWatchingDevices());
        CInsertCuvetteDlg* insert = f.seq.GetInsertDlg(0);
        CWaitDlg* wait = f.seq.GetInitWaitDlg(0);
        if (phase != UnderThePrompt)
            insert->OnOK();
        f.seq.WatchDevices(); // the device is there: nothing changes
        EXPECT_EQ(f.occupancy.GetUse(0), phase == UnderThePrompt ? ChannelUse::CuvettePrompt
                                                                 : ChannelUse::InitialisationWait);
        const std::vector<int> codesBefore = f.LedCodes();

        f.Unplug();
        if (phase == AtTheWaitsEnd)
            f.InitialisationElapses();
        else
            f.seq.WatchDevices();
        ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
        EXPECT_EQ(prompt.Shown()[0].text, "Device not found");
        EXPECT_FALSE(insert->isVisible());
        EXPECT_FALSE(wait->isVisible());
        EXPECT_EQ(f.e->GetState(0), STATE_IDLE);
        EXPECT_TRUE(f.occupancy.IsFree(0));
        EXPECT_EQ(f.seq.GetChannelWnd(0), nullptr);
        // Later ticks, the wait's time and an OK that got through change nothing.
        f.InitialisationElapses();
        insert->OnOK();
        f.seq.WatchDevices();
        EXPECT_EQ(f.seq.GetChannelWnd(0), nullptr);
        EXPECT_EQ(f.PlainWindows(), 0);
        EXPECT_TRUE(f.occupancy.IsFree(0));
        EXPECT_EQ(prompt.Shown().size(), 1u);
        // The idle code found no device; it waits for it.
        EXPECT_EQ(f.LedCodes(), codesBefore);
        EXPECT_TRUE(f.seq.IsWatchingDevices());

        f.Replug();
        f.seq.WatchDevices();
        std::vector<int> codes = codesBefore;
        codes.push_back(2);
        EXPECT_EQ(f.LedCodes(), codes);
        EXPECT_FALSE(f.seq.IsWatchingDevices());
        f.seq.WatchDevices();
        EXPECT_EQ(f.LedCodes(), codes);

        // Start as usual.
        f.seq.OnChannelStart(ID_CH1_START);
        ASSERT_TRUE(insert->isVisible());
        insert->OnOK();
        f.InitialisationElapses();
        ASSERT_NE(f.seq.GetChannelWnd(0), nullptr);
        EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::ChannelWindow);
        EXPECT_FALSE(f.seq.IsWatchingDevices());
        codes.insert(codes.end(), {3, 1});
        EXPECT_EQ(f.LedCodes(), codes);
        EXPECT_EQ(prompt.Shown().size(), 1u);
    }
}

TEST(ChannelStart, WithoutValidCalibrationStartCalibratesAndAChannelInUseIsNotStarted)
{
    Fixture f;
    f.seq.OnChannelStart(ID_CH3_START); // channel 3 was never calibrated
    EXPECT_EQ(f.host.calibrations, std::vector<int>{2});
    EXPECT_FALSE(f.seq.GetInsertDlg(2)->isVisible());
    EXPECT_TRUE(f.occupancy.IsFree(2));

    // Expired: 181 days later channel 1 is not calibrated either.
    f.clock.SetDateTime(QDateTime(QDate(2026, 7, 15), QTime(10, 0, 1)));
    f.seq.OnChannelStart(ID_CH1_START);
    EXPECT_EQ(f.host.calibrations, (std::vector<int>{2, 0}));

    f.clock.SetDateTime(QDateTime(QDate(2026, 1, 16), QTime(10, 0, 0)));
    ASSERT_TRUE(f.occupancy.Claim(0, ChannelUse::Counter));
    f.seq.OnChannelStart(ID_CH1_START);
    EXPECT_FALSE(f.seq.GetInsertDlg(0)->isVisible());
    EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::Counter);
    EXPECT_TRUE(f.LedCodes().empty());
}

TEST(ChannelStart, WillebrandWindowsHoldChannelOneUntilTheyAreGone)
{
    Fixture f;
    f.seq.OnSapRecording(); // nothing fills the entry point yet
    EXPECT_TRUE(f.occupancy.IsFree(0));

    std::vector<WillebrandRecording> made;
    f.seq.SetWillebrandFactory([&](WillebrandRecording kind) -> IChannelWindow* {
        made.push_back(kind);
        return new TestWindow;
    });
    f.seq.OnSapRecording();
    auto* sap = static_cast<TestWindow*>(f.seq.GetWillebrandWnd());
    ASSERT_NE(sap, nullptr);
    EXPECT_EQ(sap->caption, "Calibration curve recording");
    EXPECT_EQ(f.occupancy.GetUse(0), ChannelUse::WillebrandWindow);
    f.seq.OnEapRecording(); // channel 1 is taken
    EXPECT_EQ(made.size(), 1u);

    sap->pOwner->PostChannelWndClosed(sap);
    f.RunEvents();
    EXPECT_EQ(f.seq.GetWillebrandWnd(), nullptr);
    EXPECT_TRUE(f.occupancy.IsFree(0));
    EXPECT_EQ(f.e->GetState(0), STATE_IDLE);

    // A window that goes without asking leaves neither a pointer nor a hold.
    f.seq.OnEapRecording();
    auto* eap = static_cast<TestWindow*>(f.seq.GetWillebrandWnd());
    ASSERT_NE(eap, nullptr);
    EXPECT_EQ(eap->caption, "Test curve recording");
    delete eap;
    EXPECT_EQ(f.seq.GetWillebrandWnd(), nullptr);
    EXPECT_TRUE(f.occupancy.IsFree(0));
    EXPECT_EQ(made, (std::vector<WillebrandRecording>{WillebrandRecording::CalibrationCurve,
                                                      WillebrandRecording::TestCurve}));
}

} // namespace
} // namespace zorv::test
