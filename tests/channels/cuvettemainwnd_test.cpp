// The channel window end to end, on the simulated instrument behind the real
// reading thread and the test clock, with offscreen windows whose ticks the
// test drives: water calibration, Start, the cuvette prompt, the 14-second
// initialisation, the stirring phase, the check point, the signal, the record
// length and Save; the record read back from the file; the commands the
// device received. Then an unplug before the check point, which ends the
// start, and after it, which keeps the record; and the program closing in the
// middle of a recording.
#include "channels/channelstart.h"
#include "channels/cuvettemainwnd.h"
#include "channels/cuvettetoolbar.h"
#include "channels/indicatorstatic.h"
#include "channels/soundsignal.h"
#include "channels/waitdlg.h"
#include "channels/watercalibrationdlg.h"
#include "instrument/measurementengine.h"
#include "records/archive.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/siminstrument.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

constexpr int kChannel = 0;
constexpr int kRecordLen = 40;
constexpr int kStepMs = 100;

struct Host : IChannelStartHost {
    bool IsDeviceReady() override { return true; }
    bool IsBusy() override { return false; }
    void CalibrateWithWater(int) override {}
};

// The commands of the device log that the recording sends, in order.
std::vector<std::string> RecordingCommands(const std::vector<std::vector<uint8_t>>& written)
{
    return CommandWordsWithout(written, "speed ");
}

class ChannelWindowRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry")));
        ASSERT_TRUE(doc.OpenFile(dir.filePath(QStringLiteral("road.qzv"))));
        path = sim.PlugOneChannel(kChannel);
        sim.SetModel(path, 230);
        sim.SetSerialNumber(path, 1047);
        sim.SetTemperatureModel(path, 33.0, 37, 20.0);
        SimInstrument::LightProfile light;
        light.waterLevel = 52000;
        light.points = {{0, 30000, 30}, {16, 30000, 30}, {60, 38000, 800}};
        sim.SetLightProfile(path, 0, light);

        CuvetteWndServices s;
        s.pEngine = e.get();
        s.pSettings = &settings;
        s.pDocument = &doc;
        s.pHistories = &histories;
        s.pChannelSettings = &times;
        s.pWater = &water;
        s.fnModel = [this] { return e->GetModel(kChannel); };
        s.fnSerial = [this] { return e->GetSerialNumber(kChannel); };
        seq.SetWindowFactory(CuvetteMainWndFactory(s));
        StartReading(*e, path, kChannel);
        // The program's main window, framed by the platform.
        frame.setGeometry(300, 100, 300, 200);
        frame.show();
    }
    void TearDown() override
    {
        // Gone first: the wait for the threads moves the test clock on at
        // once, and a device still there would have ever more reports to make
        // (a slow build never catches up).
        sim.Unplug(path);
        e->StopAllReadingThreads();
        Registry::SetBaseFolder(QString());
    }

    CCuvetteMainWnd* Wnd() { return dynamic_cast<CCuvetteMainWnd*>(seq.GetChannelWnd(kChannel)); }
    // The reading thread notices the unplug; the test clock moves, nothing
    // else runs meanwhile: no tick, no answer.
    void UnplugUntilGone()
    {
        sim.Unplug(path);
        CEngineCuvetteAccess access(*e);
        for (int i = 0; i < 100 && access.IsDevicePresent(kChannel); ++i)
            clock.Step(kStepMs, [this] { return e->GetReadingThreadCount(); });
        ASSERT_FALSE(access.IsDevicePresent(kChannel));
    }
    CRecordSaveDlg* SaveDlg()
    {
        CCuvetteMainWnd* w = Wnd();
        return w && w->GetRecordSaveDlg()->HasWindow() ? w->GetRecordSaveDlg() : nullptr;
    }
    // One pass of the event loop and of every timer that runs now.
    void Tick()
    {
        QCoreApplication::processEvents();
        if (CWaterCalibrationDlg* d = waterDialogs.GetDialog(kChannel))
            d->OnTimer();
        TickChannelTimers(seq, kChannel);
        if (seq.IsWatchingDevices())
            seq.WatchDevices();
    }
    // Ticks, then moves the clock a step, until done holds: at most ten
    // minutes of the clock.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600000 / kStepMs; ++i) {
            Tick();
            if (done())
                return true;
            clock.Step(kStepMs, [this] { return e->GetReadingThreadCount(); });
        }
        return false;
    }
    void SavePicture(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZORV_PICTURES");
        if (folder.isEmpty() || !Wnd())
            return;
        QDir().mkpath(folder);
        // A quarter of a common screen.
        Wnd()->resize(960, 520);
        QCoreApplication::processEvents();
        Wnd()->GetSignalPane()->repaint();
        Wnd()->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    void Calibrate()
    {
        ASSERT_TRUE(water.CalibrateWithWater(kChannel));
        CWaterCalibrationDlg* dlg = waterDialogs.GetDialog(kChannel);
        ASSERT_NE(dlg, nullptr);
        dlg->OnOK();
        ASSERT_TRUE(RunUntil([&] { return dlg->m_nState == CWaterCalibrationDlg::STATE_DONE; }));
        dlg->OnOK();
        QCoreApplication::processEvents();
        ASSERT_TRUE(settings.LoadWaterCalibration(kChannel));
        EXPECT_NEAR(settings.GetWaterValue(kChannel), 52000.0, 1.0);
    }
    // Start and the prompt's OK, as the instrument's button gives them, and
    // the initialisation: the window stirs.
    void StartToWindow()
    {
        seq.OnChannelStart(ID_CH1_START);
        CInsertCuvetteDlg* prompt = seq.GetInsertDlg(kChannel);
        ASSERT_TRUE(prompt->isVisible());
        EXPECT_EQ(prompt->windowTitle(), "1 channel");
        const int64_t okMs = clock.NowMs();
        seq.OnInstrumentButton(kChannel, ButtonAction::ConfirmPrompt);
        EXPECT_FALSE(prompt->isVisible());
        ASSERT_TRUE(RunUntil([&] { return Wnd() != nullptr; }));
        const int64_t waited = clock.NowMs() - okMs;
        EXPECT_GE(waited, 14000);
        EXPECT_LE(waited, 14000 + 2 * kStepMs);
        CCuvetteMainWnd* w = Wnd();
        EXPECT_EQ(w->windowTitle(), "1 channel");
        // Hidden through the stirring phase: the user sees its wait, in the
        // channel's corner, and its Cancel.
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(occupancy.GetHolder(kChannel), static_cast<IChannelHolder*>(w));
        EXPECT_TRUE(w->Controller().IsRecording());
        EXPECT_EQ(e->GetState(kChannel), STATE_STIRRING);
        ASSERT_NE(w->GetStirringWait(), nullptr);
        EXPECT_TRUE(w->GetStirringWait()->isVisible());
        EXPECT_EQ(w->GetStirringWait()->GetText(), "Stirring ...");
        EXPECT_EQ(w->GetStirringWait()->frameGeometry().topLeft(), ChannelCorner(kChannel, ChannelScreen()));
        EXPECT_EQ(w->GetToolBar()->GetButton()->text(), "Stop");
    }
    void ToCheckPoint()
    {
        // The stirring wait's end is posted to the window, which comes up
        // in front, its frame filling the channel's quarter.
        ASSERT_TRUE(RunUntil([&] { return e->GetState(kChannel) == STATE_RECORDING; }));
        EXPECT_EQ(Wnd()->GetStirringWait(), nullptr);
        EXPECT_TRUE(Wnd()->isVisible());
        EXPECT_EQ(Wnd()->frameGeometry(), ChannelQuarter(kChannel, ChannelScreen()));
        EXPECT_NE(Wnd()->geometry(), Wnd()->frameGeometry());
        ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().NeedToDraw(); }));
    }
    void FillAndSave(bool bWait = true)
    {
        CRecordSaveDlg* dlg = SaveDlg();
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QComboBox*>("1097")->setEditText(QStringLiteral("Donor 7"));
        dlg->findChild<QComboBox*>("1098")->setEditText(QStringLiteral("fresh"));
        dlg->findChild<QComboBox*>("1100")->setEditText(QStringLiteral("2,5"));
        auto* inducer = dlg->findChild<QComboBox*>("1101");
        inducer->setCurrentIndex(inducer->findText(QStringLiteral("Collagen")));
        dlg->findChild<QPushButton*>("1002")->click();
        if (bWait) {
            ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
        }
    }
    CListDataItem ReadBackOnlyRecord()
    {
        ListViewItems back;
        QFile f(doc.GetPathName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        CArchive ar(&f, CArchive::load);
        EXPECT_EQ(back.Serialize(ar), ListSerializeResult::ok);
        EXPECT_EQ(back.GetCount(), 1);
        return back.m_arrListData.empty() ? CListDataItem() : back.m_arrListData[0];
    }

    QTemporaryDir dir;
    LockstepClock clock;
    SimInstrument sim;
    RecordingPrompt prompt;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CChannelOccupancy occupancy;
    CWaterCalibrationDialogs waterDialogs{*e};
    CWaterCalibration water{occupancy, *e, settings, &waterDialogs};
    CZorvDoc doc;
    TestHistories histories;
    CChannelSettings times = ChannelTimesOf(kRecordLen, 10, 6);
    Host host;
    QWidget frame;
    CChannelStartSequence seq{host, &frame, nullptr, occupancy, *e, settings};
    QString path;
};

TEST_F(ChannelWindowRoad, CalibrateStartRecordAndSaveAMeasurement)
{
    Calibrate();
    const int nSignals = SoundSignalCount();
    StartToWindow();
    SavePicture(QStringLiteral("channel_stirring_en"));
    ToCheckPoint();
    CCuvetteMainWnd* w = Wnd();
    CCuvetteController& c = w->Controller();
    EXPECT_EQ(c.GetCheckPoint(), 24);
    EXPECT_NEAR(c.GetCheckLightLevel(), 30000.0, 1.0);
    EXPECT_TRUE(w->GetRecordSaveDlg()->isHidden());
    SavePicture(QStringLiteral("channel_checkpoint_en"));

    ASSERT_TRUE(RunUntil([&] { return SoundSignalCount() > nSignals; }));
    EXPECT_EQ(c.GetElapsedSeconds(), 10);
    ASSERT_TRUE(RunUntil([&] { return SaveDlg() != nullptr; }));
    EXPECT_EQ(c.GetElapsedSeconds(), kRecordLen + 1);
    EXPECT_EQ(SoundSignalCount(), nSignals + 1);
    EXPECT_EQ(SaveDlg()->windowTitle(), "1 channel");
    const int nAtStop = c.GetPointsAtStop();
    EXPECT_GE(nAtStop, (6 + kRecordLen + 1) * 4);
    EXPECT_LE(nAtStop, (6 + kRecordLen + 1) * 4 + 2);
    SavePicture(QStringLiteral("channel_recording_en"));
    c.SetCalibratedMode(false);
    SavePicture(QStringLiteral("channel_raw_en"));
    c.SetCalibratedMode(true);
    EXPECT_EQ(w->GetScrollBar()->maximum(), e->GetPointCount(kChannel) / 4 - 1);
    const double checkLight = c.GetCheckLightLevel();
    const double checkRadius = c.GetCheckMeanRadius();
    const int64_t savedMs = clock.NowMs();

    FillAndSave();
    EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
    EXPECT_TRUE(occupancy.IsFree(kChannel));
    EXPECT_FALSE(IsChannelWindowRecording(kChannel));
    EXPECT_EQ(histories.names[kChannel].count("Donor 7"), 1u);
    EXPECT_EQ(histories.inducers[kChannel].count("Collagen"), 1u);

    ASSERT_EQ(doc.GetRecords()->GetCount(), 1);
    const CListDataItem& kept = doc.GetRecords()->m_arrListData[0];
    const CListDataItem r = ReadBackOnlyRecord();
    EXPECT_EQ(r.m_nType, RECORD_MEASUREMENT);
    EXPECT_EQ(r.m_nFrequency, 4);
    ASSERT_EQ(r.m_nPoints, nAtStop);
    ASSERT_EQ(kept.m_nPoints, nAtStop);
    for (int i = 0; i < r.m_nPoints; ++i) {
        ASSERT_EQ(r.m_pMeanLevel[i], kept.m_pMeanLevel[i]) << i;
        ASSERT_EQ(r.m_pLightLevel[i], r.m_pMeanLevel[i]) << i;
        ASSERT_EQ(r.m_pMeanRadius[i], kept.m_pMeanRadius[i]) << i;
        ASSERT_LE(r.m_pLightLevel[i], r.m_dMaxLightLevel) << i;
        ASSERT_GE(r.m_pLightLevel[i], r.m_dMinLightLevel) << i;
        ASSERT_LE(r.m_pMeanRadius[i], r.m_dMaxMeanRadius) << i;
        ASSERT_GE(r.m_pMeanRadius[i], r.m_dMinMeanRadius) << i;
    }
    // From the stirring phase on: the plasma's level, then the aggregation.
    EXPECT_NEAR(r.m_pLightLevel[0], 30000.0, 1.0);
    EXPECT_GT(r.m_pLightLevel[r.m_nPoints - 1], 34000.0);
    EXPECT_EQ(r.m_dMaxMeanLevel, kept.m_dMaxMeanLevel);
    EXPECT_EQ(r.m_dMinMeanRadius, kept.m_dMinMeanRadius);
    EXPECT_EQ(ParamBytes(r), ExpectedMeasurementBlock(2.5f, QStringLiteral("Collagen"), QStringLiteral("uM")));
    EXPECT_EQ(r.m_strName, "Donor 7");
    EXPECT_EQ(r.m_strComment, "fresh");
    EXPECT_EQ(r.m_nChannel, kChannel);
    EXPECT_EQ(r.m_dWaterLevel, settings.GetWaterValue(kChannel));
    EXPECT_EQ(r.m_dCheckLightLevel, checkLight);
    EXPECT_EQ(r.m_dCheckLightLevel, r.m_pLightLevel[23]);
    EXPECT_EQ(r.m_dCheckMeanRadius, checkRadius);
    EXPECT_EQ(r.m_dCheckMeanRadius, r.m_pMeanRadius[23]);
    EXPECT_EQ(r.m_strCalibration, settings.GetWaterCalibrationText(kChannel));
    EXPECT_FALSE(r.m_strCalibration.isEmpty());
    const QDateTime saved = QDateTime(QDate(2026, 1, 15), QTime(10, 0)).addMSecs(savedMs - 1000000);
    EXPECT_EQ(r.m_timeRecord.year, 2026u);
    EXPECT_EQ(r.m_timeRecord.month, 1);
    EXPECT_EQ(r.m_timeRecord.day, 15);
    const QDateTime recorded(QDate(2026, 1, 15),
                             QTime(r.m_timeRecord.hour, r.m_timeRecord.minute, r.m_timeRecord.second));
    EXPECT_LE(std::abs(recorded.secsTo(saved)), 1);
    EXPECT_EQ(r.m_strDate, RecordDateText(recorded));
    int32_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_TRUE(settings.GetWaterCalibrationDate(kChannel, year, month, day, hour, minute, second));
    EXPECT_EQ(r.m_timeCalibration, (RecordTime{hour, minute, second, day, month, uint32_t(year)}));
    EXPECT_EQ(r.m_nModel, 230);
    EXPECT_EQ(r.m_nSerialNumber, 1047);
    EXPECT_EQ(r.m_bCalibrated, 1);
    EXPECT_EQ(r.m_nCheckPoint, 24);

    // Stirrer off as the thread opens the device; idle after the calibration;
    // insert cuvette, initialising; stirrer on and off around the record; idle.
    EXPECT_EQ(RecordingCommands(sim.Written(path)),
              (std::vector<std::string>{"stirrer off", "led 2", "led 3", "led 1", "stirrer on", "stirrer off",
                                        "led 2"}));
    EXPECT_EQ(e->m_device[kChannel].GetLostReports(), 0);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(ChannelWindowRoad, UnplugAfterTheCheckPointStopsAndKeepsThePoints)
{
    Calibrate();
    StartToWindow();
    ToCheckPoint();
    ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().GetElapsedSeconds() >= 5; }));
    sim.Unplug(path);
    ASSERT_TRUE(RunUntil([&] { return SaveDlg() != nullptr; }));
    ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
    EXPECT_EQ(prompt.Shown()[0].text, "Device not found");
    EXPECT_FALSE(SaveDlg()->findChild<QPushButton*>("1001")->isEnabled());
    const int nAtStop = Wnd()->Controller().GetPointsAtStop();
    EXPECT_GE(nAtStop, (6 + 5) * 4);
    EXPECT_EQ(e->GetPointCount(kChannel), nAtStop);
    EXPECT_TRUE(IsChannelWindowRecording(kChannel));

    // Back again, as the supervision starts its thread: the points are kept
    // and the channel records on.
    sim.Replug(path);
    StartReading(*e, path, kChannel);
    ASSERT_TRUE(RunUntil([&] { return e->GetPointCount(kChannel) > nAtStop + 8; }));
    ASSERT_TRUE(RunUntil([&] { return e->GetState(kChannel) == STATE_RECORDING; }));
    EXPECT_EQ(prompt.Shown().size(), 1u);
    FillAndSave();
    const CListDataItem r = ReadBackOnlyRecord();
    EXPECT_EQ(r.m_nPoints, nAtStop);
    EXPECT_NEAR(r.m_pLightLevel[0], 30000.0, 1.0);
}

// The device lost before the check point, in the initialisation wait or the
// stirring phase, ends the start: "Device not found", no window, the channel
// idle and free, no record. Plugged in again, the device gets the idle code,
// and Start runs to a record as usual.
TEST_F(ChannelWindowRoad, UnplugBeforeTheCheckPointEndsTheStartAndStartRunsAgainAfterTheReplug)
{
    Calibrate();
    enum Phase { InitialisationWait, Stirring };
    for (Phase phase : {InitialisationWait, Stirring}) {
        SCOPED_TRACE(phase);
        prompt.Clear();
        QPointer<CCuvetteMainWnd> w;
        if (phase == InitialisationWait) {
            seq.OnChannelStart(ID_CH1_START);
            seq.OnInstrumentButton(kChannel, ButtonAction::ConfirmPrompt);
            const int64_t okMs = clock.NowMs();
            ASSERT_TRUE(RunUntil([&] { return clock.NowMs() - okMs >= 5000; }));
            ASSERT_TRUE(seq.GetInitWaitDlg(kChannel)->isVisible());
        } else {
            StartToWindow();
            w = Wnd();
            ASSERT_TRUE(RunUntil([&] { return e->GetPointCount(kChannel) >= 8; }));
        }
        sim.Unplug(path);
        ASSERT_TRUE(RunUntil([&] { return occupancy.IsFree(kChannel); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
        EXPECT_EQ(prompt.Shown()[0].text, "Device not found");
        EXPECT_EQ(Wnd(), nullptr);
        EXPECT_TRUE(w.isNull());
        EXPECT_FALSE(seq.GetInitWaitDlg(kChannel)->isVisible());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<CCuvetteMainWnd*>(top), nullptr);
            EXPECT_TRUE(!qobject_cast<CRecordSaveDlg*>(top) || !top->isVisible());
            EXPECT_TRUE(!qobject_cast<CWaitDlg*>(top) || !top->isVisible());
        }
        EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
        EXPECT_FALSE(IsChannelWindowRecording(kChannel));
        EXPECT_EQ(doc.GetRecords()->GetCount(), 0);
        // Nothing more comes while the device is away.
        const std::vector<std::string> before = RecordingCommands(sim.Written(path));
        for (int i = 0; i < 30; ++i)
            Tick();
        EXPECT_EQ(prompt.Shown().size(), 1u);

        // Back, as the supervision starts its thread: the thread switches the
        // stirrer off as it opens the device, then the idle code follows.
        sim.Replug(path);
        StartReading(*e, path, kChannel);
        std::vector<std::string> expected = before;
        expected.insert(expected.end(), {"stirrer off", "led 2"});
        ASSERT_TRUE(RunUntil([&] { return RecordingCommands(sim.Written(path)) == expected; }));
        ASSERT_TRUE(RunUntil([&] { return !seq.IsWatchingDevices(); }));
        EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
        EXPECT_TRUE(occupancy.IsFree(kChannel));
    }

    StartToWindow();
    ToCheckPoint();
    ASSERT_TRUE(RunUntil([&] { return SaveDlg() != nullptr; }));
    EXPECT_TRUE(SaveDlg()->findChild<QPushButton*>("1001")->isEnabled());
    const int nAtStop = Wnd()->Controller().GetPointsAtStop();
    FillAndSave();
    const CListDataItem r = ReadBackOnlyRecord();
    EXPECT_EQ(r.m_nPoints, nAtStop);
    EXPECT_EQ(r.m_strName, "Donor 7");
    EXPECT_NEAR(r.m_pLightLevel[0], 30000.0, 1.0);
    EXPECT_GT(r.m_pLightLevel[r.m_nPoints - 1], 34000.0);
    EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
    EXPECT_EQ(prompt.Shown().size(), 1u);
}

// The tick that finds the device gone shows its message modally; the Save
// answered just before is handled in that message's loop and closes the
// window, which must stay until the tick is over.
TEST_F(ChannelWindowRoad, SaveAnsweredAsTheDeviceGoesClosesTheWindowOnlyAfterTheTick)
{
    Calibrate();
    StartToWindow();
    ToCheckPoint();
    ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().GetElapsedSeconds() >= 5; }));
    Wnd()->StartStop();
    ASSERT_NE(SaveDlg(), nullptr);
    const int nAtStop = Wnd()->Controller().GetPointsAtStop();
    UnplugUntilGone();
    FillAndSave(false); // answered, not taken yet

    ModalBoxPrompt modal(&frame);
    const QPointer<CCuvetteMainWnd> w = Wnd();
    bool bClosedInTheLoop = false;
    modal.m_fnWhileUp = [&] { bClosedInTheLoop = seq.GetChannelWnd(kChannel) == nullptr && !w.isNull(); };
    w->OnTimer();
    EXPECT_EQ(modal.m_nLoops, 1);
    EXPECT_EQ(modal.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
    EXPECT_TRUE(bClosedInTheLoop);
    // The tick has returned into the window, which is still there, hidden.
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());

    EXPECT_TRUE(occupancy.IsFree(kChannel));
    EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
    const CListDataItem r = ReadBackOnlyRecord();
    EXPECT_EQ(r.m_nPoints, nAtStop);
    EXPECT_EQ(r.m_strName, "Donor 7");
}

// Continue pressed as the device goes is dropped: the recording cannot go
// on, and the dialog waits for Save or Cancel with Continue greyed.
TEST_F(ChannelWindowRoad, ContinueAnsweredAsTheDeviceGoesIsDropped)
{
    Calibrate();
    StartToWindow();
    ToCheckPoint();
    ASSERT_TRUE(RunUntil([&] { return SaveDlg() != nullptr; })); // past the record length
    CCuvetteController& c = Wnd()->Controller();
    const int nAtStop = c.GetPointsAtStop();
    UnplugUntilGone();
    auto* pContinue = SaveDlg()->findChild<QPushButton*>("1001");
    ASSERT_TRUE(pContinue->isEnabled());
    pContinue->click(); // answered, not taken yet
    Wnd()->OnTimer();
    EXPECT_FALSE(pContinue->isEnabled());
    for (int i = 0; i < 3; ++i)
        Tick();
    ASSERT_NE(SaveDlg(), nullptr);
    EXPECT_TRUE(SaveDlg()->isVisible());
    EXPECT_EQ(c.GetRecordLen(), kRecordLen);
    EXPECT_TRUE(c.IsRecording());
    pContinue->click();
    Tick();
    EXPECT_EQ(c.GetRecordLen(), kRecordLen);

    // Back again, the dialog still offers only Save and Cancel.
    sim.Replug(path);
    StartReading(*e, path, kChannel);
    ASSERT_TRUE(RunUntil([&] { return e->GetState(kChannel) == STATE_RECORDING; }));
    EXPECT_FALSE(pContinue->isEnabled());
    FillAndSave();
    EXPECT_EQ(ReadBackOnlyRecord().m_nPoints, nAtStop);
}

TEST_F(ChannelWindowRoad, ClosingTheProgramAsksForAnUnsavedRecording)
{
    Calibrate();
    StartToWindow();
    // In the stirring phase there is nothing to save yet.
    EXPECT_FALSE(Wnd()->Controller().IsUnsaved());
    ToCheckPoint();
    const QString question =
        QStringLiteral("The recording of channel 1 has not been saved.\nSave it before the program closes?");
    prompt.Answer(IDCANCEL);
    EXPECT_FALSE(QueryCloseChannelWindows(seq));
    EXPECT_EQ(SaveDlg(), nullptr);
    EXPECT_TRUE(Wnd()->Controller().IsRecording());

    prompt.Answer(IDYES);
    EXPECT_FALSE(QueryCloseChannelWindows(seq));
    ASSERT_NE(SaveDlg(), nullptr);
    EXPECT_TRUE(SaveDlg()->isVisible());
    EXPECT_TRUE(Wnd()->Controller().IsRecording());

    prompt.Answer(IDNO);
    EXPECT_TRUE(QueryCloseChannelWindows(seq));
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    EXPECT_EQ(doc.GetRecords()->GetCount(), 0);
    EXPECT_EQ(e->GetState(kChannel), STATE_IDLE);
    EXPECT_FALSE(IsChannelWindowRecording(kChannel));
    const std::vector<std::string> commands = RecordingCommands(sim.Written(path));
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{"stirrer off", "led 2"}));
    ASSERT_EQ(prompt.Shown().size(), 3u);
    for (const ShownMessage& m : prompt.Shown()) {
        EXPECT_EQ(m.text, question);
        EXPECT_EQ(m.type, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    // Nothing is left to ask.
    EXPECT_TRUE(QueryCloseChannelWindows(seq));
}

} // namespace
} // namespace zorv::test
