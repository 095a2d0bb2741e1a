// The channel commands in the running frame and view, on the simulated
// instrument behind real reading threads and the test clock, the view's timers
// called by the test: which commands the frame enables, the supervision taking
// up the instrument, calibration with water, Start through prompt, wait and
// window, the settings command, the procedure commands and the greying of an
// imported list.
#include "app/mainframe.h"
#include "channels/channelsettingsdlg.h"
#include "channels/cuvettemainwnd.h"
#include "channels/plainchannelwnd.h"
#include "channels/waitdlg.h"
#include "channels/watercalibrationdlg.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"
#include "tests/support/waitfor.h"
#include "view/slopeparamsdlg.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <set>
#include <vector>

namespace zorv::test {
namespace {

// The frame with its view on an engine of their own; the supervision's
// document dialog of the first second is not wanted here.
struct Rig {
    Rig()
    {
        frame = std::make_unique<CMainFrame>(&doc, nullptr, e.get());
        EXPECT_TRUE(frame->OnCreate());
        view = new CZorvView(&doc, frame.get(), e.get());
        view->Session().SkipStartupOpen();
        frame->SetView(view);
        frame->SetDeviceList(&devices);
    }
    ~Rig()
    {
        e->StopAllReadingThreads();
        frame.reset();
    }

    // Two passes of timer 1 with the instrument's serial number arriving in
    // between: the instrument is taken up.
    bool TakeUp()
    {
        view->OnTimer(1);
        // Every device's thread runs: a device still starting would be started
        // again by the next pass, and the instrument taken up only after it.
        const auto allRunning = [&] {
            for (const HidDeviceEntry& d : sim.Enumerate()) {
                const int ch = d.productId == TWO_CHANNEL_PRODUCT_ID ? 0 : d.releaseNumber;
                if (!e->IsReadingThreadRunning(ch))
                    return false;
            }
            return true;
        };
        if (!WaitFor([&] { return allRunning() && e->GetSerialNumber(0) == 1047 && e->GetModel(0); }))
            return false;
        view->OnTimer(1);
        return view->Session().IsDeviceReady();
    }

    // The command's state as the frame gives it when its menu opens.
    bool MenuEnabled(int nId)
    {
        QAction* a = frame->FindMenuItem(nId);
        if (!a)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(a->parent()))
            emit menu->aboutToShow();
        return a->isEnabled();
    }
    // The tool bar's channel button after an idle update.
    bool ButtonEnabled(int nId)
    {
        frame->OnIdleUpdateCmdUI();
        return frame->FindToolBarButton(nId)->isEnabled();
    }
    // The start codes sent to a device.
    std::vector<int> LedCodes(const QString& path)
    {
        std::vector<int> codes;
        for (const auto& r : sim.Written(path))
            if (r[1] == 0 && r[2] == 0 && r[3] == 0)
                codes.push_back(r[4]);
        return codes;
    }
    static void RunEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    AppSandbox box;
    TestClock clock;
    SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CUsbDeviceList devices;
    CZorvDoc doc;
    std::unique_ptr<CMainFrame> frame;
    CZorvView* view = nullptr;
};

const int kAllChannelCommands[] = {ID_CH1_START,    ID_CH1_CALIBRATE,       ID_CH1_SETTINGS,  ID_SHAPE_NEW,
                                   ID_COUNTER_NEW,  ID_COUNTER_CALIBRATION, ID_EAP_RECORDING, ID_SAP_RECORDING,
                                   ID_CH2_START,    ID_CH2_CALIBRATE,       ID_CH2_SETTINGS,  ID_CH3_START,
                                   ID_CH3_CALIBRATE, ID_CH3_SETTINGS,       ID_CH4_START,     ID_CH4_CALIBRATE,
                                   ID_CH4_SETTINGS};

TEST(ChannelCommandsInTheFrame, EnabledByTheDevicesTheModelAndTheBusyFlag)
{
    enum Arrangement { TwoChannel220, OneChannel1And3Model230 };
    const struct {
        Arrangement arrangement;
        std::set<int> enabled;
    } cases[] = {
        {TwoChannel220,
         {ID_CH1_START, ID_CH1_CALIBRATE, ID_CH1_SETTINGS, ID_SHAPE_NEW, ID_CH2_START, ID_CH2_CALIBRATE,
          ID_CH2_SETTINGS}},
        {OneChannel1And3Model230,
         {ID_CH1_START, ID_CH1_CALIBRATE, ID_CH1_SETTINGS, ID_SHAPE_NEW, ID_COUNTER_NEW, ID_COUNTER_CALIBRATION,
          ID_CH3_START, ID_CH3_CALIBRATE, ID_CH3_SETTINGS}},
    };
    for (const auto& c : cases) {
        Rig r;
        // Calibrated, so that every first item stays Start.
        g_settings.SetDeviceSerial(1047);
        for (int ch = 0; ch < 4; ++ch)
            g_settings.SaveWaterCalibration(ch, 3000.0);
        if (c.arrangement == TwoChannel220) {
            r.sim.SetSerialNumber(r.sim.PlugTwoChannel(), 1047);
        } else {
            r.sim.SetSerialNumber(r.sim.PlugOneChannel(0, 0x0230, QStringLiteral("1047K1")), 1047);
            r.sim.PlugOneChannel(2, 0x0230, QStringLiteral("1047K3"));
        }
        // Nothing before the instrument is known.
        for (int id : kAllChannelCommands)
            EXPECT_FALSE(r.MenuEnabled(id)) << c.arrangement << " " << id;
        EXPECT_FALSE(r.ButtonEnabled(ID_CH1_START));

        ASSERT_TRUE(r.TakeUp()) << c.arrangement;
        EXPECT_TRUE(r.box.m_prompt.Shown().empty());
        for (int id : kAllChannelCommands)
            EXPECT_EQ(r.MenuEnabled(id), c.enabled.count(id) == 1) << c.arrangement << " " << id;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(r.ButtonEnabled(kChannelStartId[ch]), c.enabled.count(kChannelStartId[ch]) == 1)
                << c.arrangement << " " << ch;

        // An imported list: every channel command is off, the buttons too.
        r.view->SetImportedMode(true);
        for (int id : kAllChannelCommands)
            EXPECT_FALSE(r.MenuEnabled(id)) << c.arrangement << " " << id;
        EXPECT_FALSE(r.ButtonEnabled(ID_CH1_START));
        r.view->SetImportedMode(false);
        EXPECT_TRUE(r.MenuEnabled(ID_CH1_SETTINGS));
        EXPECT_TRUE(r.ButtonEnabled(ID_CH1_START));
    }
}

TEST(ChannelCommandsInTheFrame, ImportedListGreysWhatDoesNotApply)
{
    Rig r;
    QMenuBar* bar = r.frame->menuBar();
    auto item = [&](int nMenu, int nPos) { return r.frame->GetSubMenu(nMenu)->actions()[nPos]; };
    const struct {
        int nMenu;
        int nPos;
        bool bGreyed;
    } items[] = {
        {MENU_FILE, 2, true}, {MENU_FILE, 3, true}, {MENU_FILE, 4, true}, {MENU_FILE, 5, false},
        {MENU_FILE, 6, true}, {MENU_EDIT, 0, true}, {MENU_EDIT, 1, true}, {MENU_EDIT, 2, false},
        {MENU_VIEW, 0, true}, {MENU_VIEW, 1, false},
    };
    for (bool bImported : {true, false}) {
        r.view->SetImportedMode(bImported);
        EXPECT_EQ(r.view->m_bImported, bImported ? 1 : 0);
        EXPECT_EQ(r.frame->IsBusy(), bImported);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(bar->actions()[MENU_CHANNEL1 + ch]->isEnabled(), !bImported) << ch;
        for (const auto& i : items)
            EXPECT_EQ(item(i.nMenu, i.nPos)->isEnabled(), !(bImported && i.bGreyed)) << i.nMenu << " " << i.nPos;
    }
}

TEST(ChannelCommandsInTheFrame, CalibrationThenStartThroughPromptWaitAndWindow)
{
    Rig r;
    // The instrument's own slope and print settings, stored before.
    Registry reg;
    reg.WriteInt("Painting_ZVQ1047", "Slope_window_half_interval", 7);
    QString suffixAtReload;
    r.view->AddInstrumentSettingsReload([&] { suffixAtReload = g_settings.GetDeviceSuffix(); });
    const QString path = r.sim.PlugOneChannel(0, 0x0232, QStringLiteral("1047K1"));
    r.sim.SetSerialNumber(path, 1047);

    ASSERT_TRUE(r.TakeUp());
    EXPECT_EQ(r.view->Session().GetSerial(), 1047);
    EXPECT_EQ(r.view->m_nSlopeHalfInterval, 7);
    EXPECT_EQ(r.view->GetSlopeDlg()->m_nHalfInterval, 7);
    EXPECT_EQ(suffixAtReload, "_ZVQ1047");
    // The status bar shows the instrument: no "Device not found", channel 1
    // coloured, the others without a device.
    EXPECT_TRUE(r.view->GetDeviceText()->text().isEmpty());
    EXPECT_TRUE(r.view->GetTemperature(0)->IsColouring());
    EXPECT_FALSE(r.view->GetStirring(1)->IsColouring());
    ASSERT_TRUE(WaitFor([&] { return r.e->GetStirringSpeed(0) == 8; })); // the stored 800 rpm, sent
    r.view->OnTimer(1);
    EXPECT_EQ(r.view->GetStirring(0)->text(), "800");
    // Not calibrated: said once, and the menu's first item calibrates.
    ASSERT_EQ(r.box.m_prompt.Shown().size(), 1u);
    EXPECT_EQ(r.box.m_prompt.Shown()[0].text, "Not calibrated with water for channel 1 ");
    QAction* first = r.frame->GetSubMenu(MENU_CHANNEL1)->actions()[0];
    EXPECT_EQ(first->data().toInt(), ID_CH1_CALIBRATE);

    // Start of the uncalibrated channel calibrates instead; Cancel changes nothing.
    r.frame->OnCommand(ID_CH1_START);
    CWaterCalibrationDlg* dlg = r.view->GetWaterCalibrationDialogs().GetDialog(0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(r.e->GetState(0), STATE_WATER_CALIBRATION);
    EXPECT_FALSE(r.MenuEnabled(ID_CH1_SETTINGS)); // the calibration holds the channel
    EXPECT_FALSE(r.ButtonEnabled(ID_CH1_START));
    dlg->reject();
    EXPECT_EQ(r.e->GetState(0), STATE_IDLE);
    EXPECT_EQ(first->data().toInt(), ID_CH1_CALIBRATE);

    // The menu's first item: measured, stored, and the item is Start again.
    ASSERT_TRUE(r.MenuEnabled(ID_CH1_CALIBRATE));
    first->trigger();
    dlg = r.view->GetWaterCalibrationDialogs().GetDialog(0);
    ASSERT_NE(dlg, nullptr);
    dlg->OnOK();
    ASSERT_TRUE(WaitFor([&] {
        dlg->OnTimer();
        return dlg->m_nState == CWaterCalibrationDlg::STATE_DONE;
    }));
    dlg->OnOK();
    EXPECT_EQ(first->data().toInt(), ID_CH1_START);
    EXPECT_TRUE(g_settings.LoadWaterCalibration(0));
    EXPECT_EQ(r.e->GetState(0), STATE_IDLE);
    EXPECT_TRUE(r.MenuEnabled(ID_CH1_START));

    r.view->Session().GetChannelSettings().m_nRandomization[0] = 600;
    // Start: the prompt in the channel's corner; Start again shows it again.
    r.frame->OnCommand(ID_CH1_START);
    CInsertCuvetteDlg* prompt = r.frame->GetChannels().GetInsertDlg(0);
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->windowTitle(), "1 channel");
    r.frame->OnCommand(ID_CH1_START);
    EXPECT_TRUE(r.ButtonEnabled(ID_CH1_START));
    EXPECT_FALSE(r.MenuEnabled(ID_CH1_CALIBRATE));

    // The instrument's button confirms it, through timer 2.
    r.sim.PressButtonOnce(path);
    ASSERT_TRUE(WaitFor([&] { return r.e->GetButton(0) != 0; }));
    r.view->OnTimer(2);
    r.RunEvents();
    CWaitDlg* wait = r.frame->GetChannels().GetInitWaitDlg(0);
    ASSERT_TRUE(wait->isVisible());
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(r.e->GetState(0), STATE_INITIALIZING);
    EXPECT_FALSE(r.ButtonEnabled(ID_CH1_START));

    // Fourteen seconds later the window; Start cannot make a second one.
    r.clock.Advance(14000);
    wait->OnTimer();
    r.RunEvents();
    IChannelWindow* wnd = r.frame->GetChannels().GetChannelWnd(0);
    ASSERT_NE(wnd, nullptr);
    // Hidden while it stirs: the stirring wait is what shows.
    EXPECT_FALSE(wnd->GetWidget()->isVisible());
    ASSERT_NE(dynamic_cast<CCuvetteMainWnd*>(wnd), nullptr);
    ASSERT_NE(dynamic_cast<CCuvetteMainWnd*>(wnd)->GetStirringWait(), nullptr);
    EXPECT_EQ(wnd->GetWidget()->windowTitle(), "1 channel");
    EXPECT_FALSE(r.ButtonEnabled(ID_CH1_START));
    EXPECT_FALSE(r.MenuEnabled(ID_CH1_SETTINGS));
    r.frame->OnCommand(ID_CH1_START);
    r.RunEvents();
    EXPECT_EQ(r.frame->GetChannels().GetChannelWnd(0), wnd);

    // The instrument's button cancels the stirring phase: the window closes
    // without a record, the channel is idle and Start is there again.
    // The clock stands but for the test's steps, so the stirring phase (a
    // long one here) cannot end before the press arrives.
    ASSERT_TRUE(wnd->IsRecording());
    r.clock.SetSleepAdvances(false);
    r.sim.PressButtonOnce(path);
    ASSERT_TRUE(WaitFor([&] {
        r.clock.Advance(5);
        return r.e->GetButton(0) != 0;
    }));
    ASSERT_EQ(r.e->GetState(0), STATE_STIRRING);
    r.view->OnTimer(2);
    // Button, wait and window hand the end on through the event loop.
    EXPECT_TRUE(WaitFor([&] {
        r.RunEvents();
        return r.frame->GetChannels().GetChannelWnd(0) == nullptr;
    }));
    EXPECT_TRUE(r.ButtonEnabled(ID_CH1_START));
    r.clock.SetSleepAdvances(true);

    // The instrument's button on the idle channel is its Start.
    r.sim.PressButtonOnce(path);
    ASSERT_TRUE(WaitFor([&] { return r.e->GetButton(0) != 0; }));
    r.view->OnTimer(2);
    EXPECT_TRUE(prompt->isVisible());
    // Calibration's idle twice, prompt twice, initialisation, idle, prompt.
    EXPECT_EQ(r.LedCodes(path), (std::vector<int>{2, 2, 3, 3, 1, 2, 3}));
}

TEST(ChannelCommandsInTheFrame, SettingsAreStoredAndSentOnApplyOnly)
{
    Rig r;
    const QString path = r.sim.PlugTwoChannel();
    r.sim.SetSerialNumber(path, 1047);
    ASSERT_TRUE(r.TakeUp());
    r.sim.ClearWritten(path);

    // Answers the settings dialog once it is up: off, 600 rpm, 120 s.
    auto answer = [](bool bApply) {
        QTimer::singleShot(0, [bApply] {
            auto* dlg = qobject_cast<CChannelSettingsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QLineEdit*>(QString::number(CChannelSettingsDlg::IDC_RECORD_LEN))->setText("120");
            dlg->findChild<QComboBox*>(QString::number(CChannelSettingsDlg::IDC_TEMPERATURE))
                ->setCurrentIndex(TEMPERATURE_OFF_ITEM);
            dlg->findChild<QComboBox*>(QString::number(CChannelSettingsDlg::IDC_STIRRING))->setCurrentIndex(5);
            bApply ? dlg->accept() : dlg->reject();
        });
    };
    answer(false);
    r.frame->OnCommand(ID_CH2_SETTINGS);
    EXPECT_EQ(r.view->Session().GetChannelSettings().m_nRecordLen[1], 300);
    EXPECT_TRUE(r.sim.Written(path).empty());

    answer(true);
    r.frame->OnCommand(ID_CH2_SETTINGS);
    EXPECT_EQ(r.view->Session().GetChannelSettings().m_nRecordLen[1], 120);
    EXPECT_EQ(r.view->Session().GetChannelSettings().m_nRPM[1], 600);
    EXPECT_EQ(r.view->Session().GetChannelSettings().m_nTemperature[1], 43);
    EXPECT_EQ(r.view->Session().GetChannelSettings().m_bTemperatureOff[1], 1);
    Registry reg;
    EXPECT_EQ(reg.GetInt("Cuvettes_ZVQ1047", "RecordLen_1", 0), 120);
    EXPECT_EQ(reg.GetInt("Cuvettes_ZVQ1047", "Temperature_1", 0), 43);
    EXPECT_EQ(reg.GetInt("Cuvettes_ZVQ1047", "bTemperature_off_1", 0), 1);
    EXPECT_EQ(r.sim.Written(path),
              (std::vector<std::vector<uint8_t>>{CommandReport({1, 0, 6, 0}), CommandReport({1, 255, 0, 0})}));

    // A channel held by a procedure opens no dialog.
    ASSERT_TRUE(g_occupancy.Claim(1, ChannelUse::Counter));
    r.frame->OnCommand(ID_CH2_SETTINGS);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    g_occupancy.Release(1, ChannelUse::Counter);
}

TEST(ChannelCommandsInTheFrame, ProcedureCommandsHoldChannelOne)
{
    Rig r;
    // Counter/New holds channel 1 during its second; nothing else starts there.
    r.frame->OnCommand(ID_COUNTER_NEW);
    EXPECT_TRUE(r.view->IsCounterDelayRunning());
    EXPECT_EQ(g_occupancy.GetUse(0), ChannelUse::Counter);
    g_settings.SaveWaterCalibration(0, 3000.0);
    r.frame->OnCommand(ID_CH1_START);
    r.frame->OnCommand(ID_SHAPE_NEW);
    EXPECT_FALSE(r.frame->GetChannels().GetInsertDlg(0)->isVisible());
    EXPECT_EQ(g_occupancy.GetUse(0), ChannelUse::Counter);
    // The second has passed: the counter has its claim (and, with no counter
    // run here, gives it back).
    r.view->OnCounterDelayElapsed();
    EXPECT_FALSE(r.view->IsCounterDelayRunning());
    EXPECT_TRUE(g_occupancy.IsFree(0));

    // Shape/View shows the shape list, made once.
    r.frame->OnCommand(ID_SHAPE_VIEW);
    QWidget* shapes = r.view->GetShapeDlg();
    ASSERT_NE(shapes, nullptr);
    EXPECT_TRUE(shapes->isVisible());
    shapes->hide();
    r.frame->OnCommand(ID_SHAPE_VIEW);
    EXPECT_EQ(r.view->GetShapeDlg(), shapes);
    EXPECT_TRUE(shapes->isVisible());
}

TEST(ChannelCommandsInTheFrame, CounterCalibrationAndDebugLedRunTheirDialogs)
{
    Rig r;
    const struct {
        int nId;
        const char* dialog;
    } cases[] = {{ID_COUNTER_CALIBRATION, "zorv::CCounterCalibrationDlg"}, {ID_DEBUG_LED, "zorv::CDebugDlg"}};
    for (const auto& c : cases) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        r.frame->OnCommand(c.nId);
        EXPECT_EQ(shown, c.dialog);
    }
}

} // namespace
} // namespace zorv::test
