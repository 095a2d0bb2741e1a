// The channel window's logic on a fake engine and the test clock: the
// stirring phase, the check point with its 100 % check, the one signal, the
// stop at the record length, Save, Continue and Cancel, the points a record
// keeps, an unplugged device before and after the check point, the clamped
// times and an uncalibrated channel.
#include "channels/cuvettecontroller.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

// Stands in for the cuvette engine. The test sets nPoints itself, and light and radius are
// functions of the point index. Each call that changes the device's state appends a word to log,
// so a test can check the order of those calls.
struct FakeEngine : ICuvetteEngine {
    int nPoints = 0;
    bool bPresent = true;
    // Light rises by one per point and radius by 0.001, so every point differs and a saved value
    // shows which index it came from; point 23, for example, has light 30023.
    std::function<double(int)> light = [](int i) { return 30000.0 + i; };
    std::function<double(int)> radius = [](int i) { return 2.0 + i * 0.001; };
    Log log;

    // A reset empties the channel's points. Constructing the controller logs two resets before the
    // stirrer goes on.
    void ResetChannelData(int) override
    {
        log.push_back("reset");
        nPoints = 0;
    }
    int GetPointCount(int) override { return nPoints; }
    double GetLightLevel(int, int i) override { return light(i); }
    double GetMeanRadius(int, int i) override { return radius(i); }
    void StirrerOn(int) override { log.push_back("stirrer on"); }
    void StirrerOff(int) override { log.push_back("stirrer off"); }
    void SetStateStirring(int) override { log.push_back("stirring"); }
    void SetStateRecording(int) override { log.push_back("recording"); }
    bool IsDevicePresent(int) override { return bPresent; }
    // Copies at most nCount points and never more than the fake holds. The extremes start from
    // point 0, so with n of zero the ranges still come from the first point. The light curve is
    // passed twice, with the same range each time.
    void TakeCurves(int ch, int nCount, CListDataItem& item) override
    {
        const int n = std::min(nCount, nPoints);
        double lmax = light(0), lmin = light(0), rmax = radius(0), rmin = radius(0);
        for (int i = 0; i < n; ++i) {
            lmax = std::max(lmax, light(i));
            lmin = std::min(lmin, light(i));
            rmax = std::max(rmax, radius(i));
            rmin = std::min(rmin, radius(i));
        }
        auto l = [this](int, int i) { return light(i); };
        auto r = [this](int, int i) { return radius(i); };
        item.SetCurves(ch, l, lmax, lmin, l, lmax, lmin, r, rmax, rmin, n);
    }
};

// Records what the controller asks of its window instead of drawing it. It counts waits, dialog
// openings, close requests and signals, and keeps flags for the record-save dialog's Save and
// Continue buttons. The dialog counts as open until CloseRecordSaveDlg runs.
struct FakeView : ICuvetteWndView {
    QString button;
    int nWaitSeconds = -1;
    int nWaitsShown = 0;
    int nWaitsCancelled = 0;
    int nWaitsClosed = 0;
    bool bDlgOpen = false;
    int nDlgOpened = 0;
    bool bSaveEnabled = false;
    bool bContinueEnabled = true;
    int nRangeResets = 0;
    int nScrollMax = 0;
    int nScrollPos = 0;
    bool bShown = false;
    int nCloseRequests = 0;
    int nSignals = 0;
    int nCalibrations = 0;
    // Sets whether the water calibration can start. When it can, the callback is kept so the test
    // decides later whether the calibration succeeded.
    bool bCalibrationStarts = true;
    std::function<void(bool)> fnCalibrationDone;

    void SetButtonText(const QString& text) override { button = text; }
    void ShowStirringWait(int nSeconds) override
    {
        nWaitSeconds = nSeconds;
        ++nWaitsShown;
    }
    void CancelStirringWait() override { ++nWaitsCancelled; }
    void CloseStirringWait() override { ++nWaitsClosed; }
    bool IsRecordSaveDlgOpen() override { return bDlgOpen; }
    void OpenRecordSaveDlg(bool bSave) override
    {
        bDlgOpen = true;
        bSaveEnabled = bSave;
        ++nDlgOpened;
    }
    void EnableSave(bool b) override { bSaveEnabled = b; }
    void EnableContinue(bool b) override { bContinueEnabled = b; }
    void CloseRecordSaveDlg() override { bDlgOpen = false; }
    void ResetPaneRanges() override { ++nRangeResets; }
    void SetScroll(int nMax, int nPos) override
    {
        nScrollMax = nMax;
        nScrollPos = nPos;
    }
    void Repaint() override {}
    void ShowWindow() override { bShown = true; }
    void RequestClose() override { ++nCloseRequests; }
    void SoundSignal() override { ++nSignals; }
    bool CalibrateWithWater(std::function<void(bool)> done) override
    {
        ++nCalibrations;
        if (bCalibrationStarts)
            fnCalibrationDone = std::move(done);
        return bCalibrationStarts;
    }
};

// Channel index 2 is shown to the user as "3 channel", as Init and the level message show.
constexpr int kChannel = 2;
// Saved as the channel's water calibration in SetUp and expected back in every saved record.
constexpr double kWater = 52000.0;

// Builds the record-save dialog's reply. nResult picks Save, Continue or Cancel. The inducer and
// unit come from the text resources, so they follow the current language.
RecordSaveAnswer Answer(int nResult, const QString& name = QStringLiteral("Donor 7"))
{
    RecordSaveAnswer a;
    a.nResult = nResult;
    a.strName = name;
    a.strComment = QStringLiteral("morning");
    a.strConcentration = QStringLiteral("5.00");
    a.fConcentration = 5.0f;
    a.strInducer = LoadText(IDS_INDUCER_FIRST);
    a.strUnit = LoadText(IDS_UNIT_FIRST + 1);
    return a;
}

class CuvetteController : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own registry folder and record file. The channel is water-calibrated
        // before any controller exists, so Make starts recording at once.
        ASSERT_TRUE(dir.isValid());
        Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry")));
        settings.SaveWaterCalibration(kChannel, kWater);
        ASSERT_TRUE(doc.OpenFile(dir.filePath(QStringLiteral("records.qzv"))));
    }
    void TearDown() override
    {
        // The controller is destroyed first, while the test's registry folder is still set.
        c.reset();
        Registry::SetBaseFolder(QString());
    }

    // The defaults are a 300 s record, a signal 10 s after the check point and 6 s of stirring. At
    // four points a second, the check point falls at point 24.
    void Make(int nRecordLen = 300, int nSndSgnlTime = 10, int nRandomization = 6)
    {
        times = ChannelTimesOf(nRecordLen, nSndSgnlTime, nRandomization);
        CuvetteWndServices s;
        s.pSettings = &settings;
        s.pDocument = &doc;
        s.pHistories = &histories;
        s.pChannelSettings = &times;
        s.fnModel = [] { return 230; };
        s.fnSerial = [] { return 2718; };
        // The controller holds the engine and the view, which are fixture members declared before
        // c and so outlive it.
        c = std::make_unique<CCuvetteController>(engine, view, s);
        c->Init(kChannel, QStringLiteral("3 channel"));
    }
    // Seconds of recording: each adds four points, then the window ticks.
    void Tick(int nSeconds = 1)
    {
        // The clock moves before the points grow and the timer runs, so each OnTimer sees one more
        // second and four more points.
        for (int i = 0; i < nSeconds; ++i) {
            clock.Advance(1000);
            engine.nPoints += 4;
            c->OnTimer();
        }
    }
    // Through the stirring phase to the capture of the check point.
    void ToCheckPoint()
    {
        // Ticks through the stirring time, then reports the wait closed with code 1. The cancel
        // test passes 2 instead.
        Tick(times.m_nRandomization[kChannel]);
        c->OnStirringWaitDone(kChannel, 1);
        ASSERT_TRUE(c->NeedToDraw());
    }
    int Records() { return doc.GetRecords()->GetCount(); }
    const CListDataItem& Last() { return doc.GetRecords()->m_arrListData.back(); }

    QTemporaryDir dir;
    TestClock clock;
    // Replaces the message boxes. It records each message shown and runs m_fnWhileUp while one is
    // up, the way a modal box's own loop would run timers.
    LoopingPrompt prompt;
    CSettingsStore settings;
    CZorvDoc doc;
    TestHistories histories;
    CChannelSettings times;
    FakeEngine engine;
    FakeView view;
    std::unique_ptr<CCuvetteController> c;
};

TEST_F(CuvetteController, StirringCheckPointOneSignalStopAtLengthAndSave)
{
    Make();
    // Construction resets the channel twice, turns the stirrer on and enters the stirring state.
    // The wait shows the 6 stirring seconds.
    EXPECT_EQ(engine.log, (Log{"reset", "reset", "stirrer on", "stirring"}));
    EXPECT_EQ(view.button, "Stop");
    EXPECT_EQ(view.nWaitSeconds, 6);
    EXPECT_EQ(view.nRangeResets, 1);
    // Only this channel is marked as recording; its neighbour is not.
    EXPECT_TRUE(IsChannelWindowRecording(kChannel));
    EXPECT_FALSE(IsChannelWindowRecording(kChannel - 1));

    // After 5 s there are 20 points, short of the check point.
    Tick(5);
    EXPECT_FALSE(c->NeedToDraw());
    // The sixth second brings 24 points; index 23, the 24th point, supplies the reference light
    // and radius.
    Tick(1); // point 24 is there: its levels are the reference
    EXPECT_TRUE(c->NeedToDraw());
    EXPECT_EQ(c->GetCheckPoint(), 24);
    EXPECT_EQ(c->GetCheckLightLevel(), engine.light(23));
    EXPECT_EQ(c->GetCheckMeanRadius(), engine.radius(23));
    // Elapsed time counts from the check point, so it is still zero there.
    EXPECT_EQ(c->GetElapsedSeconds(), 0);
    c->OnStirringWaitDone(kChannel, 1);
    EXPECT_EQ(engine.log.back(), "recording");
    EXPECT_TRUE(view.bShown);

    // The one signal comes exactly 10 s after the check point.
    Tick(9);
    EXPECT_EQ(view.nSignals, 0);
    Tick(1);
    EXPECT_EQ(view.nSignals, 1);
    // That makes 10 + 290 = 300 s. At exactly the record length no dialog opens yet, because the
    // stop needs more than 300 s.
    Tick(290);
    EXPECT_EQ(view.nDlgOpened, 0);
    Tick(1); // more than 300 s since the check point
    EXPECT_EQ(view.nDlgOpened, 1);
    EXPECT_TRUE(view.bSaveEnabled);
    const int nAtStop = c->GetPointsAtStop();
    // The stop fixes the point count at that moment, (6 + 301) * 4 = 1228. The scroll range is in
    // seconds, minus one.
    EXPECT_EQ(nAtStop, engine.nPoints);
    EXPECT_EQ(view.nScrollMax, engine.nPoints / 4 - 1);

    // The channel records on behind the open dialog; the record ends at the stop.
    Tick(30);
    // After 30 more seconds there is still one dialog and one signal. The record saved below keeps
    // nAtStop points, not the 120 added since the stop.
    EXPECT_EQ(view.nDlgOpened, 1);
    EXPECT_EQ(view.nSignals, 1);
    EXPECT_TRUE(c->IsUnsaved());
    const Log before = engine.log;
    // Saving takes the name and comment from the answer, the model and serial from the services,
    // the check values from the capture, and the time from the test clock.
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
    ASSERT_EQ(Records(), 1);
    const CListDataItem& r = Last();
    EXPECT_EQ(r.m_nPoints, nAtStop);
    EXPECT_EQ(r.m_pLightLevel[nAtStop - 1], engine.light(nAtStop - 1));
    EXPECT_EQ(r.m_nType, RECORD_MEASUREMENT);
    EXPECT_EQ(r.m_nFrequency, 4);
    EXPECT_EQ(r.m_nChannel, kChannel);
    EXPECT_EQ(r.m_strName, "Donor 7");
    EXPECT_EQ(r.m_strComment, "morning");
    EXPECT_EQ(r.m_dWaterLevel, kWater);
    EXPECT_EQ(r.m_dCheckLightLevel, engine.light(23));
    EXPECT_EQ(r.m_dCheckMeanRadius, engine.radius(23));
    EXPECT_EQ(r.m_strCalibration, settings.GetWaterCalibrationText(kChannel));
    EXPECT_EQ(r.m_bCalibrated, 1);
    EXPECT_EQ(r.m_nCheckPoint, 24);
    EXPECT_EQ(r.m_nModel, 230);
    EXPECT_EQ(r.m_nSerialNumber, 2718);
    const QDateTime now = clock.CurrentDateTime();
    EXPECT_EQ(r.m_timeRecord, (RecordTime{uint8_t(now.time().hour()), uint8_t(now.time().minute()),
                                          uint8_t(now.time().second()), 15, 1, 2026}));
    // The calibration time is the one stored when SetUp saved the water calibration on the test
    // clock.
    EXPECT_EQ(r.m_timeCalibration, (RecordTime{10, 0, 0, 15, 1, 2026}));
    EXPECT_EQ(r.m_strDate, RecordDateText(now));
    // The date text follows the language: day first in Russian, month first otherwise.
    EXPECT_EQ(r.m_strDate.left(10), IsTextLanguageRussian() ? "15.01.2026" : "01/15/2026");
    // Reset under the record lock, then the stirrer goes off and the window asks to close.
    EXPECT_EQ(engine.log, [&] {
        Log l = before;
        l.insert(l.end(), {"reset", "stirrer off"});
        return l;
    }());
    EXPECT_EQ(view.nCloseRequests, 1);
    EXPECT_FALSE(view.bDlgOpen);
    EXPECT_FALSE(IsChannelWindowRecording(kChannel));
    EXPECT_EQ(view.button, "Start");

    // A second answer queued behind the first finds the recording over.
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE, QStringLiteral("again")));
    c->OnSaveRecordResult(Answer(SAVE_RESULT_CANCEL));
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(view.nCloseRequests, 1);
    // Its owner closes it next; a Start before that starts nothing.
    c->StartStop();
    EXPECT_FALSE(c->IsRecording());
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(CuvetteController, StopKeepsThePointsOfTheMomentOfStop)
{
    Make();
    ToCheckPoint();
    Tick(100);
    // Stopping after 100 s keeps (6 + 100) * 4 = 424 points.
    c->StartStop();
    const int nAtStop = engine.nPoints;
    EXPECT_EQ(nAtStop, (6 + 100) * 4);
    Tick(60);
    // A second StartStop while the dialog is open neither opens another dialog nor moves the stop
    // count.
    c->StartStop(); // the dialog is up: nothing changes
    EXPECT_EQ(view.nDlgOpened, 1);
    EXPECT_EQ(c->GetPointsAtStop(), nAtStop);
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
    ASSERT_EQ(Records(), 1);
    EXPECT_EQ(Last().m_nPoints, nAtStop);
}

TEST_F(CuvetteController, ContinueExtendsOnlyPastTheLengthAndStopsAt85000Seconds)
{
    // An early stop leaves the length and the scroll at 0. At the length, Continue adds an
    // extension step equal to the record length, so 300 becomes 600 and the scroll moves by 300.
    // With a length of 60000, adding 60000 would pass 85000, so the length is held at 85000.
    struct Case {
        const char* what;
        int nRecordLen;
        int nStopAfter; // seconds after the check point; 0: at the record length
        int nLenAfter;
        int nScrollAfter;
    } cases[] = {
        // The scroll position moves on by the extension step, within the range.
        {"at the length", 300, 0, 600, 300},
        {"early stop", 300, 100, 300, 0},
        {"near the end", 60000, 0, 85000, 60000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Make(k.nRecordLen);
        ToCheckPoint();
        if (k.nStopAfter) {
            Tick(k.nStopAfter);
            c->StartStop();
        } else {
            // The recording stops only after more than the record length, so this waits one second
            // past it.
            Tick(k.nRecordLen + 1);
        }
        ASSERT_TRUE(view.bDlgOpen);
        c->OnSaveRecordResult(Answer(SAVE_RESULT_CONTINUE));
        EXPECT_FALSE(view.bDlgOpen);
        EXPECT_EQ(c->GetRecordLen(), k.nLenAfter);
        EXPECT_EQ(c->GetScrollPos(), k.nScrollAfter);
        EXPECT_TRUE(c->IsRecording());
        // It goes on to the length it has now.
        const int nElapsed = static_cast<int>(c->GetElapsedSeconds());
        Tick(k.nLenAfter - nElapsed);
        EXPECT_FALSE(view.bDlgOpen);
        Tick(1);
        EXPECT_TRUE(view.bDlgOpen);
        // Cancel ends each case, so the next Make starts with no recording.
        c->OnSaveRecordResult(Answer(SAVE_RESULT_CANCEL));
    }
    // At the longest length Continue has nothing more to give.
    c.reset();
    Make(85000);
    ToCheckPoint();
    // At 85000 s Continue leaves the length unchanged, so the next tick brings the dialog straight
    // back. Nothing is saved.
    Tick(85001);
    c->OnSaveRecordResult(Answer(SAVE_RESULT_CONTINUE));
    EXPECT_EQ(c->GetRecordLen(), 85000);
    Tick(1);
    EXPECT_TRUE(view.bDlgOpen);
    EXPECT_EQ(Records(), 0);
}

TEST_F(CuvetteController, CancelAndCancelledStirringStoreNothing)
{
    // Two ways to end with no record: the instrument's button cancels the stirring wait, or the
    // user stops and cancels the dialog.
    for (bool bStirring : {false, true}) {
        SCOPED_TRACE(bStirring ? "stirring cancelled" : "dialog cancelled");
        // A fresh view makes every counter start from zero in each round.
        view = FakeView();
        Make();
        if (bStirring) {
            Tick(3);
            // Cancelling sends the wait's cancel to the view. The closing wait then reports code
            // 2.
            c->OnInstrumentButton(ButtonAction::CancelStirring);
            EXPECT_EQ(view.nWaitsCancelled, 1);
            c->OnStirringWaitDone(kChannel, 2);
        } else {
            ToCheckPoint();
            Tick(20);
            // The close box opens the save dialog, as a stop does, instead of asking to close.
            c->OnClose(); // the close box stops, it does not close
            EXPECT_EQ(view.nCloseRequests, 0);
            ASSERT_TRUE(view.bDlgOpen);
            c->OnSaveRecordResult(Answer(SAVE_RESULT_CANCEL));
        }
        EXPECT_EQ(engine.log.back(), "stirrer off");
        // The window leaves the channel's points alone.
        EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "reset"), 2);
        EXPECT_EQ(view.nCloseRequests, 1);
        EXPECT_FALSE(c->IsRecording());
        EXPECT_EQ(Records(), 0);
        engine.log.clear();
    }
}

TEST_F(CuvetteController, LevelAboveTheWaterClosesOnceWithoutARecord)
{
    // Light equal to the water level passes the 100 % check; 1 above it fails.
    for (double dAbove : {0.0, 1.0}) {
        SCOPED_TRACE(dAbove);
        view = FakeView();
        prompt.Clear();
        engine.light = [dAbove](int) { return kWater + dAbove; };
        Make();
        // The message's loop runs ticks: neither the message nor a stop follows.
        int nInside = 0;
        // Runs 400 ticks while the message is up, as its loop would. nInside shows whether any
        // dialog or signal came in that time.
        prompt.m_fnWhileUp = [&] {
            for (int i = 0; i < 400; ++i)
                Tick();
            nInside = view.nDlgOpened + view.nSignals;
        };
        // Six ticks reach the check point, where the level is checked.
        Tick(6);
        prompt.m_fnWhileUp = nullptr;
        if (dAbove == 0.0) {
            // Equal to the water passes.
            EXPECT_TRUE(prompt.Shown().empty());
            EXPECT_TRUE(c->IsRecording());
            EXPECT_EQ(view.nCloseRequests, 0);
            // Discard ends the passing round, so the next Make begins with nothing recording.
            c->Discard();
            continue;
        }
        ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_ABOVE_100}));
        EXPECT_EQ(prompt.Shown()[0].text.left(48), "The initial light transmission is greater than 1");
        EXPECT_TRUE(prompt.Shown()[0].text.contains("100% \nMake sure"));
        EXPECT_TRUE(prompt.Shown()[0].text.contains("into the channel 3 or"));
        // The message has only OK and a stop icon.
        EXPECT_EQ(prompt.Shown()[0].type, MB_OK | MB_ICONSTOP);
        EXPECT_EQ(nInside, 0);
        EXPECT_FALSE(c->IsCheckArmed());
        EXPECT_FALSE(c->IsRecording());
        EXPECT_EQ(engine.log.back(), "stirrer off");
        EXPECT_EQ(view.nCloseRequests, 1);
        // Later ticks do not show the message again.
        Tick(20);
        EXPECT_EQ(prompt.Shown().size(), 1u);
        EXPECT_EQ(Records(), 0);
    }
}

TEST_F(CuvetteController, StopDuringStirringWithholdsSaveUntilTheCheckPoint)
{
    Make();
    // After 2 s there are only 8 points, before the check point at 24, so the dialog opens with
    // Save disabled.
    Tick(2);
    c->StartStop();
    ASSERT_TRUE(view.bDlgOpen);
    EXPECT_FALSE(view.bSaveEnabled);
    EXPECT_EQ(c->GetPointsAtStop(), 8);
    // A Save that got through stores nothing before the capture.
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
    EXPECT_EQ(Records(), 0);
    // StartStop with the dialog up changes nothing. Four more seconds reach the check point, and
    // Save becomes enabled.
    c->StartStop();
    Tick(4);
    EXPECT_TRUE(view.bSaveEnabled);
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
    ASSERT_EQ(Records(), 1);
    // The record holds the 24 points present at the capture, not the 8 counted at the stop.
    EXPECT_EQ(Last().m_nPoints, 24);
}

TEST_F(CuvetteController, UnpluggedDeviceStopsOnceAndTheRecordKeepsItsPoints)
{
    Make();
    ToCheckPoint();
    Tick(50);
    engine.bPresent = false;
    // While the "Device not found" message is up, five more seconds pass.
    prompt.m_fnWhileUp = [&] { Tick(5); };
    Tick();
    prompt.m_fnWhileUp = nullptr;
    // The record keeps the points present at the tick where the loss was seen. The points added
    // while the message was up are not kept.
    const int nAtUnplug = (6 + 51) * 4;
    ASSERT_TRUE(view.bDlgOpen);
    EXPECT_EQ(c->GetPointsAtStop(), nAtUnplug);
    ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
    EXPECT_EQ(prompt.Shown()[0].text, "Device not found");
    // The channel stays marked as recording, with the dialog open.
    EXPECT_TRUE(IsChannelWindowRecording(kChannel));
    // Ten more ticks show no second message.
    Tick(10);
    EXPECT_EQ(prompt.Shown().size(), 1u);

    EXPECT_FALSE(view.bContinueEnabled);

    // Back again: the channel is a recording one again, but the recording
    // cannot go on: Continue stays withheld and is refused, the dialog stays.
    engine.log.clear();
    engine.bPresent = true;
    // On the device's return, the engine gets the recording state back, but Continue stays
    // disabled.
    Tick();
    EXPECT_EQ(engine.log, (Log{"recording"}));
    EXPECT_FALSE(view.bContinueEnabled);
    Tick(300);
    // Continue is refused: the dialog stays open and the length stays 300.
    c->OnSaveRecordResult(Answer(SAVE_RESULT_CONTINUE));
    EXPECT_TRUE(view.bDlgOpen);
    EXPECT_EQ(c->GetRecordLen(), 300);
    EXPECT_TRUE(c->IsRecording());
    // Save keeps the points up to the unplug.
    c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
    ASSERT_EQ(Records(), 1);
    EXPECT_EQ(Last().m_nPoints, nAtUnplug);
}

// Lost before the check point (in the stirring phase, stopped there or not)
// the device ends the start: the message, then the window asks to be closed,
// with no record and nothing started again though the device is back while
// the message is up. Lost after it, the recording stops and keeps its points,
// Continue withheld.
TEST_F(CuvetteController, ALossBeforeTheCheckPointEndsTheStartALossAfterItKeepsTheRecord)
{
    struct Case {
        const char* what;
        bool bPastCheckPoint;
        bool bStoppedBefore; // the record-save dialog was up already
    };
    const Case cases[] = {
        {"stirring", false, false},
        {"stopped while stirring", false, true},
        {"past the check point", true, false},
        {"stopped past the check point", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        view = FakeView();
        // A fresh engine brings the device back, clears the log and restarts the point count.
        engine = FakeEngine();
        prompt.Clear();
        // Counted before each round, since an earlier round may have saved a record.
        const int nRecords = Records();
        Make();
        if (k.bPastCheckPoint) {
            ToCheckPoint();
            Tick(10);
        } else {
            // After 2 s the channel is still in the stirring phase.
            Tick(2);
        }
        if (k.bStoppedBefore) {
            c->StartStop();
            ASSERT_TRUE(view.bDlgOpen);
            EXPECT_TRUE(view.bContinueEnabled);
        }
        engine.log.clear();
        // While the message is up: ticks, the device back, the tool bar's button.
        int nCloseRequestsInside = -1;
        // While the message is up the device returns, ticks run and, before the check point, Start
        // is pressed. None of this may request a close before the message ends.
        prompt.m_fnWhileUp = [&] {
            Tick(3);
            engine.bPresent = true;
            Tick(3);
            nCloseRequestsInside = view.nCloseRequests;
            if (!k.bPastCheckPoint)
                c->StartStop();
        };
        // The device is lost, and one tick finds it gone.
        engine.bPresent = false;
        Tick();
        prompt.m_fnWhileUp = nullptr;
        ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_DEVICE_NOT_FOUND}));
        EXPECT_EQ(prompt.Shown()[0].text, "Device not found");
        EXPECT_EQ(nCloseRequestsInside, 0);
        if (!k.bPastCheckPoint) {
            EXPECT_FALSE(view.bDlgOpen);
            // The stirring wait is closed exactly once.
            EXPECT_EQ(view.nWaitsClosed, 1);
            EXPECT_FALSE(c->IsRecording());
            EXPECT_FALSE(c->IsUnsaved());
            EXPECT_FALSE(IsChannelWindowRecording(kChannel));
            EXPECT_EQ(view.nCloseRequests, 1);
            // Neither the device's return nor the button started anything.
            EXPECT_EQ(engine.log, (Log{"stirrer off"}));
            EXPECT_EQ(view.nWaitsShown, 1);
            // An answer that got through stores nothing.
            c->OnSaveRecordResult(Answer(SAVE_RESULT_SAVE));
            Tick(10);
            EXPECT_EQ(Records(), nRecords);
            EXPECT_EQ(prompt.Shown().size(), 1u);
            EXPECT_EQ(view.nCloseRequests, 1);
        } else {
            EXPECT_TRUE(view.bDlgOpen);
            EXPECT_TRUE(view.bSaveEnabled);
            EXPECT_FALSE(view.bContinueEnabled);
            EXPECT_TRUE(c->IsContinueWithheld());
            EXPECT_TRUE(c->IsRecording());
            EXPECT_EQ(view.nCloseRequests, 0);
            // Back in the message's loop: the channel is a recording one again.
            EXPECT_EQ(engine.log, (Log{"recording"}));
            const int nAtStop = c->GetPointsAtStop();
            // The loss is seen on the eleventh second after the check point, adding one second's
            // points, unless an earlier stop had already fixed the count.
            EXPECT_EQ(nAtStop, (6 + 10 + (k.bStoppedBefore ? 0 : 1)) * 4);
            // Save keeps the points up to the loss; Cancel still ends it without.
            c->OnSaveRecordResult(Answer(k.bStoppedBefore ? SAVE_RESULT_CANCEL : SAVE_RESULT_SAVE));
            EXPECT_FALSE(c->IsRecording());
            EXPECT_EQ(view.nCloseRequests, 1);
            ASSERT_EQ(Records(), nRecords + (k.bStoppedBefore ? 0 : 1));
            if (!k.bStoppedBefore)
                EXPECT_EQ(Last().m_nPoints, nAtStop);
        }
        c.reset();
    }
}

TEST_F(CuvetteController, StoredTimesAreClamped)
{
    // Lengths below 1 become 1 and lengths above 85000 become 85000. The signal time is held
    // between 0 and the record length. Stirring is held between 1 and 600 s, so -7 gives check
    // point 4 and 1000 gives 2400.
    struct Case {
        int nLen, nSnd, nRand;
        int nLenUsed, nSndUsed, nCheckPoint;
    } cases[] = {
        {300, 10, 6, 300, 10, 24},
        {0, -5, 0, 1, 0, 4},
        {-1, 3, -7, 1, 1, 4},
        {100000, 200000, 1000, 85000, 85000, 2400},
        {50, 60, 600, 50, 50, 2400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nLen);
        Make(k.nLen, k.nSnd, k.nRand);
        EXPECT_EQ(c->GetRecordLen(), k.nLenUsed);
        // The extension step always equals the record length in use.
        EXPECT_EQ(c->GetExtensionStep(), k.nLenUsed);
        EXPECT_EQ(c->GetSndSgnlTime(), k.nSndUsed);
        EXPECT_EQ(c->GetCheckPoint(), k.nCheckPoint);
        // The stirring wait shows the check point in seconds, a quarter of its point count.
        EXPECT_EQ(view.nWaitSeconds, k.nCheckPoint / 4);
        c->Discard();
    }
}

TEST_F(CuvetteController, UncalibratedChannelOffersTheCalibrationThenStartOrCloses)
{
    for (bool bCalibrated : {true, false}) {
        SCOPED_TRACE(bCalibrated);
        // Each round uses an empty registry folder, so the channel starts with no water
        // calibration.
        Registry::SetBaseFolder(dir.filePath(bCalibrated ? "uncalibrated1" : "uncalibrated2"));
        view = FakeView();
        prompt.Clear();
        engine.log.clear();
        Make();
        EXPECT_EQ(prompt.ShownIds(), (std::vector<int>{IDS_NOT_CALIBRATED}));
        EXPECT_EQ(view.button, "Calibration");
        EXPECT_EQ(view.nCalibrations, 1);
        EXPECT_FALSE(c->IsRecording());
        // Only a reset is logged: the stirrer is not turned on while the channel is uncalibrated.
        EXPECT_EQ(engine.log, (Log{"reset"}));
        ASSERT_TRUE(view.fnCalibrationDone);
        if (bCalibrated)
            settings.SaveWaterCalibration(kChannel, 48000.0);
        view.fnCalibrationDone(bCalibrated);
        if (bCalibrated) {
            EXPECT_EQ(view.button, "Start");
            EXPECT_TRUE(view.bShown);
            EXPECT_EQ(c->GetWaterLevel(), 48000.0);
            EXPECT_EQ(view.nCloseRequests, 0);
            c->StartStop();
            EXPECT_TRUE(c->IsRecording());
            c->Discard();
        } else {
            // A failed calibration never shows the window and asks for it to be closed.
            EXPECT_FALSE(view.bShown);
            EXPECT_EQ(view.nCloseRequests, 1);
        }
    }
    // A calibration that cannot start: the hidden window shows its
    // Calibration button rather than hold the channel unseen.
    Registry::SetBaseFolder(dir.filePath("uncalibrated3"));
    view = FakeView();
    view.bCalibrationStarts = false;
    Make();
    EXPECT_EQ(view.nCalibrations, 1);
    EXPECT_TRUE(view.bShown);
    EXPECT_EQ(view.button, "Calibration");
    EXPECT_EQ(view.nCloseRequests, 0);
}

TEST_F(CuvetteController, SavedBlockAndHistoriesInBothLanguages)
{
    for (bool bRussian : {false, true}) {
        SCOPED_TRACE(bRussian);
        SetTextLanguageRussian(bRussian);
        histories = TestHistories();
        Make();
        ToCheckPoint();
        Tick(20);
        c->StartStop();
        RecordSaveAnswer a = Answer(SAVE_RESULT_SAVE);
        a.strComment.clear();
        // The saved block cuts the unit to "units/m", but the history keeps the full text.
        a.strUnit = QStringLiteral("units/ml"); // longer than the block holds
        c->OnSaveRecordResult(a);
        ASSERT_GE(Records(), 1);
        const QString inducer = bRussian ? QStringLiteral("АДФ") : QStringLiteral("ADP");
        EXPECT_EQ(ParamBytes(Last()), ExpectedMeasurementBlock(5.0f, inducer, QStringLiteral("units/m")));
        EXPECT_EQ(Last().GetInducer(), inducer);
        EXPECT_EQ(histories.names[kChannel], (TextHistory{{"Donor 7", 1}}));
        // An empty comment still enters the history, with a count of 1.
        EXPECT_EQ(histories.comments[kChannel], (TextHistory{{"", 1}}));
        EXPECT_EQ(histories.inducers[kChannel], (TextHistory{{inducer, 1}}));
        EXPECT_EQ(histories.units[kChannel], (TextHistory{{"units/ml", 1}}));
        EXPECT_EQ(histories.concentrations[kChannel], (NumberHistory{{5.0f, 1}}));
    }
    // Restores English so the other tests see the default language.
    SetTextLanguageRussian(false);
}

} // namespace
} // namespace zorv::test
