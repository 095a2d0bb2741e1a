// The von Willebrand recording windows on the simulated instrument and the
// lockstep clock: the calibration window from its prompt through the 900 s
// to Save and Next record (the type-1 record read back, one tone, the next
// window), the test window's stirring speeds, Cancel at each guided step, a
// recording without points, an uncalibrated channel; the save dialog's texts,
// default button and percentages; the calibration records of today.
#include "channels/channelstart.h"
#include "channels/cuvettetoolbar.h"
#include "channels/recordsavedlg.h"
#include "channels/soundsignal.h"
#include "channels/willebrandguide.h"
#include "channels/willebrandrecord.h"
#include "channels/willebrandsavedlg.h"
#include "channels/willebrandwnd.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/channels/procedureroadsupport.h"
#include "tests/channels/willebrandroadsupport.h"
#include "tests/channels/proceduretestsupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace zorv::test {
namespace {

// The calibration window from the first prompt to the next window, on the lockstep clock at 250 ms
// a tick.
TEST_F(WillebrandRoad, CalibrationCurveFromThePromptThroughItsLengthToNextRecord)
{
    // A light that rises once the guided start is over.
    SetLight({{0, 30000, 30}, {14, 30000, 30}, {400, 36000, 900}});
    // Tones sounded before the window, so later checks count only its own.
    const int nSignals = SoundSignalCount();
    seq.OnSapRecording();
    CWillebrandRcrdWnd* w = Wnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Calibration curve recording");
    EXPECT_EQ(occupancy.GetUse(kChannel), ChannelUse::WillebrandWindow);
    // The window stays hidden through the guided steps and shows only when recording begins.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Commands().empty() || Commands() == std::vector<std::string>{"stirrer off"});
    // Marks the command log, so later checks see only what this window sends.
    const size_t nBefore = Commands().size();

    // The calibration window has one more wait after the last prompt than the test window.
    GuideToRecording(true);
    // Shown at the start of the recording, raw levels, no 100 % check.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), ChannelQuarter(0, ChannelScreen()).size()); // a channel window's
    EXPECT_EQ(e->GetState(kChannel), STATE_RECORDING);
    CCuvetteController& c = w->Controller();
    EXPECT_FALSE(c.IsCalibratedMode());
    EXPECT_EQ(c.GetRecordLen(), 900);
    EXPECT_EQ(c.GetSndSgnlTime(), 60);
    // The check point is the count at the end of the last wait: 12 s of points.
    EXPECT_NEAR(c.GetCheckPoint(), 48, 2);
    EXPECT_EQ(w->GetToolBar()->GetButton()->text(), "Stop");

    // The first tone comes at the 60 s signal time.
    ASSERT_TRUE(RunUntil([&] { return SoundSignalCount() > nSignals; }));
    EXPECT_EQ(c.GetElapsedSeconds(), 60);
    ASSERT_TRUE(RunUntil([&] { return c.GetElapsedSeconds() >= 400; }));
    SavePictures(QStringLiteral("willebrand_calibration_window"));
    ASSERT_TRUE(RunUntil([&] { return CalSaveDlg() != nullptr; }));
    // The save dialog opens one second past the 900 s length.
    EXPECT_EQ(c.GetElapsedSeconds(), 901);
    CWillebrandSaveDlg* dlg = CalSaveDlg();
    EXPECT_EQ(dlg->windowTitle(), "1 channel");
    if (const QString folder = qEnvironmentVariable("ZORV_PICTURES"); !folder.isEmpty())
        dlg->grab().save(QDir(folder).filePath(QStringLiteral("willebrand_save_open.png")));
    EXPECT_EQ(dlg->findChild<QLabel*>("1084")->text(), "At least 2 calibration records are required.");
    // With no calibration records today, Next record is the default button.
    EXPECT_TRUE(dlg->findChild<QPushButton*>("1083")->isDefault());

    // Refused: the dialog stays, nothing is stored.
    auto* percentage = dlg->findChild<QComboBox*>("1082");
    // Out of range ("0", "201") and not numbers ("", "abc"): each press of Save shows the same
    // prompt and keeps the dialog open.
    for (const char* text : {"0", "201", "", "abc"}) {
        percentage->setEditText(QString::fromLatin1(text));
        dlg->findChild<QPushButton*>("1002")->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(CalSaveDlg(), dlg) << text;
    }
    ASSERT_EQ(prompt.ShownIds(), (std::vector<int>{32883, 32883, 32883, 32883}));
    // No record reaches the document while the percentage is refused.
    EXPECT_EQ(doc.GetRecords()->m_arrListData.size(), 0u);
    // Escape asks before the recording goes; No keeps it.
    QTest::keyClick(percentage, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(CalSaveDlg(), dlg);
    EXPECT_EQ(prompt.ShownIds().back(), int(IDS_DISCARD_RECORDING));
    EXPECT_TRUE(c.IsRecording());

    // The points held at Stop, which the stored record must carry.
    const int nAtStop = c.GetPointsAtStop();
    percentage->setEditText(QStringLiteral("40"));
    dlg->findChild<QLineEdit*>("1004")->setText(QStringLiteral("pool B"));
    // Next record saves with 40 % and opens the next calibration window.
    dlg->findChild<QPushButton*>("1083")->click();
    ASSERT_TRUE(RunUntil([&] { return nNextRecordings == 1; }));
    // Exactly one tone in all: the 60 s signal; neither the end nor the save sounds another.
    EXPECT_EQ(SoundSignalCount(), nSignals + 1);

    const std::vector<CListDataItem> back = ReadBack();
    ASSERT_EQ(back.size(), 1u);
    const CListDataItem& r = back[0];
    EXPECT_EQ(r.m_nType, RECORD_WILLEBRAND);
    EXPECT_EQ(r.m_strName, "+ Calibration vWF 40%");
    EXPECT_EQ(r.m_strComment, "pool B");
    QByteArray block(PARAM_WORDS * 4, '\0');
    // The parameter block is all zeros but its first byte, which holds the percentage 40.
    block[0] = 40;
    EXPECT_EQ(BlockBytes(r), block);
    EXPECT_EQ(r.m_bCalibrated, 0);
    EXPECT_EQ(r.m_nPoints, nAtStop);
    EXPECT_NEAR(r.m_nCheckPoint, 48, 2);
    // The check point is a count, so its level is the point at index count - 1.
    EXPECT_EQ(r.m_dCheckLightLevel, r.m_pLightLevel[r.m_nCheckPoint - 1]);
    EXPECT_EQ(r.m_dWaterLevel, kWater);
    EXPECT_EQ(r.m_nModel, 240);
    EXPECT_EQ(r.m_nSerialNumber, 1047);
    // A calibration record adds no name to the channel's history.
    EXPECT_TRUE(histories.names[kChannel].empty());
    // Stirring from the guided start (and again as the recording starts) to
    // the record; the speed the instrument
    // reported (none: the stored 800 rpm) sent back; idle.
    EXPECT_EQ(CommandsSince(nBefore),
              (std::vector<std::string>{"stirrer on", "stirrer on", "stirrer off", "speed 8", "led 2"}));

    // The next window, on a free channel 1, starts at its prompt and counts
    // the record just made; Cancel there touches no stirrer.
    CWillebrandRcrdWnd* next = Wnd();
    ASSERT_NE(next, nullptr);
    // The next window counts the record just saved, so its save dialog asks for one more.
    EXPECT_EQ(dynamic_cast<CWillebrandCurveRcrdWnd*>(next)->GetTodayRecords(), 1);
    EXPECT_EQ(dynamic_cast<CWillebrandCurveRcrdWnd*>(next)->GetSaveDlg()->m_strInfo,
              "At least 1 calibration record is required.");
    ASSERT_TRUE(RunUntil([&] { return GuideBox() != nullptr; }));
    EXPECT_EQ(GuideBox()->text(), LoadText(IDS_INSERT_SUSPENSION));
    SavePictures(QStringLiteral("willebrand_prompt"));
    const size_t nAfter = Commands().size();
    // Cancel at the first prompt, before any stirring, sends only the LED command.
    Click(GuideBox(), QMessageBox::Cancel);
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    EXPECT_TRUE(occupancy.IsFree(kChannel));
    EXPECT_EQ(CommandsSince(nAfter),
              (std::vector<std::string>{"led 2"}));
}

TEST_F(WillebrandRoad, TestCurveStirsAt800AndSendsTheReportedSpeedBack)
{
    // The instrument reports 600 rpm; the loop waits until the engine has read it.
    sim.SetStatusByte(path, 11, 6); // the instrument stirs at 600 rpm
    ASSERT_TRUE(RunUntil([&] { return e->GetStirringSpeed(kChannel) == 6; }));
    const size_t nBefore = Commands().size();
    seq.OnEapRecording();
    ASSERT_NE(Wnd(), nullptr);
    EXPECT_EQ(Wnd()->windowTitle(), "Test curve recording");
    GuideToRecording(false);
    // The reported 600 rpm is kept to send back, while the recording stirs at speed 8.
    EXPECT_EQ(Wnd()->GetSavedSpeed(), 600);
    EXPECT_EQ(e->GetStirringSpeed(kChannel), 8);

    // Stop; Continue keeps the stirrer at 800 rpm; Stop and Save.
    Wnd()->GetToolBar()->GetButton()->click();
    ASSERT_NE(TestSaveDlg(), nullptr);
    // Continue closes the save dialog and goes on recording at speed 8.
    TestSaveDlg()->findChild<QPushButton*>("1001")->click();
    ASSERT_TRUE(RunUntil([&] { return TestSaveDlg() == nullptr; }));
    EXPECT_TRUE(Wnd()->Controller().IsRecording());
    EXPECT_EQ(e->GetStirringSpeed(kChannel), 8);
    ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().GetElapsedSeconds() >= 20; }));
    Wnd()->GetToolBar()->GetButton()->click();
    CRecordSaveDlg* dlg = TestSaveDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "1 channel");
    // Cancel asks before the recording goes; No keeps it.
    dlg->findChild<QPushButton*>("1000")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(TestSaveDlg(), dlg);
    // Cancel showed exactly one prompt, the discard question, answered No.
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{IDS_DISCARD_RECORDING});
    dlg->findChild<QComboBox*>("1097")->setEditText(QStringLiteral("Patient 3"));
    dlg->findChild<QComboBox*>("1100")->setEditText(QStringLiteral("1,2"));
    // Save stores the named measurement record and closes the window.
    dlg->findChild<QPushButton*>("1002")->click();
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));

    const std::vector<CListDataItem> back = ReadBack();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].m_nType, RECORD_MEASUREMENT);
    EXPECT_EQ(back[0].m_strName, "Patient 3");
    EXPECT_EQ(back[0].m_bCalibrated, 0);
    // Speed 8 goes out before stirring starts, and the reported speed 6 goes back after it stops.
    EXPECT_EQ(CommandsSince(nBefore),
              (std::vector<std::string>{"speed 8", "stirrer on", "stirrer on", "stirrer off", "speed 6", "led 2"}));
}

TEST_F(WillebrandRoad, CancelAtEachGuidedStepClosesWithoutARecord)
{
    struct Case {
        // Step 2 is the stirring, which opens no dialog, so it has no case.
        int nStep; // the guide's step index: prompt, wait, (stirring), wait, prompt
        std::vector<std::string> commands;
    };
    const std::vector<std::string> none = {"led 2"};
    // From step 3 stirring has begun, so cancelling stops it and sends the reported speed back.
    const std::vector<std::string> stirred = {"speed 8", "stirrer on", "stirrer off", "speed 6", "led 2"};
    const Case cases[] = {{0, none}, {1, none}, {3, stirred}, {4, stirred}};
    sim.SetStatusByte(path, 11, 6);
    ASSERT_TRUE(RunUntil([&] { return e->GetStirringSpeed(kChannel) == 6; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStep);
        const size_t nBefore = Commands().size();
        seq.OnEapRecording();
        // The prompts before the step are confirmed.
        ASSERT_TRUE(RunUntil([&] {
            if (Guide() && Guide()->GetStep() < c.nStep && GuideBox())
                Click(GuideBox(), QMessageBox::Ok);
            return Guide() && Guide()->GetStep() == c.nStep;
        }));
        // One reject stands for Cancel, Escape and the close box.
        Guide()->GetDialog()->reject(); // Cancel, Escape and the close box
        ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
        EXPECT_TRUE(occupancy.IsFree(kChannel));
        EXPECT_EQ(CommandsSince(nBefore), c.commands);
    }
    EXPECT_TRUE(doc.GetRecords()->m_arrListData.empty());
    // Cancelling at a guided step asks nothing and stores nothing.
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(WillebrandRoad, NoPointsByTheLastWaitIsADataError)
{
    // With automatic reports off the instrument sends no points.
    sim.SetAutoReports(path, false);
    seq.OnEapRecording();
    Confirm(32898);
    WaitOut(32899, 6);
    ASSERT_TRUE(RunUntil([&] { return GuideWait() != nullptr; }));
    SavePictures(QStringLiteral("willebrand_wait"));
    WaitOut(32900, 6);
    Confirm(32901);
    // No points at the end of the last wait give a Data Error box instead of a recording.
    ASSERT_TRUE(RunUntil([&] { return VisibleDialog<QMessageBox>() != nullptr; }));
    QMessageBox* box = VisibleDialog<QMessageBox>();
    EXPECT_EQ(box->text(), "Data Error");
    EXPECT_FALSE(Wnd()->Controller().IsRecording());
    EXPECT_EQ(Commands().back(), "speed 8"); // stirrer off, the stored speed back
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    // The error leaves no record behind.
    EXPECT_TRUE(doc.GetRecords()->m_arrListData.empty());
}

TEST_F(WillebrandRoad, AnUncalibratedChannelSaysSoAndCloses)
{
    // Removing the calibration section leaves the channel without a water level.
    Registry().DeleteSection(QStringLiteral("Calibration"));
    ASSERT_FALSE(settings.LoadWaterCalibration(kChannel));
    seq.OnSapRecording();
    ASSERT_NE(Wnd(), nullptr);
    // The toolbar offers calibration instead of Stop.
    EXPECT_EQ(Wnd()->GetToolBar()->GetButton()->text(), "Calibration");
    QMessageBox* box = VisibleDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Must be calibrated by water");
    // The box carries the application title, not the channel's.
    EXPECT_EQ(box->windowTitle(), LoadText(IDS_APP_TITLE));
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    // Closing the box closes the window and frees the channel.
    EXPECT_TRUE(occupancy.IsFree(kChannel));
}

TEST(WillebrandSaveDlg, TextsDefaultsAndPercentages)
{
    struct Info {
        int nToday;
        const char* text;
        int nDefault;
    };
    // Fewer than two records today: the text asks for the rest and Next record is the default;
    // from two on there is no text and Save is the default.
    for (const Info& c : {Info{0, "At least 2 calibration records are required.", 1083},
                          Info{1, "At least 1 calibration record is required.", 1083}, Info{2, "", 1002},
                          Info{5, "", 1002}}) {
        EXPECT_EQ(CWillebrandSaveDlg::InfoText(c.nToday), QString::fromLatin1(c.text)) << c.nToday;
        EXPECT_EQ(CWillebrandSaveDlg::DefaultButton(c.nToday), c.nDefault) << c.nToday;
    }
    struct Parse {
        const char* text;
        int value;
        bool bTaken;
    };
    // Spaces, a plus sign and a trailing % are accepted; 1 to 200 is taken; a value past int is
    // clamped to 2147483647 and refused; text that is not a number yields 0.
    for (const Parse& c : {Parse{"40", 40, true}, Parse{"  +25 %", 25, true}, Parse{"200", 200, true},
                           Parse{"1", 1, true}, Parse{"0", 0, false}, Parse{"201", 201, false},
                           Parse{"-40", -40, false}, Parse{"", 0, false}, Parse{"x5", 0, false},
                           Parse{"99999999999", 2147483647, false}}) {
        EXPECT_EQ(ParsePercentage(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(IsCalibrationPercentageText(QString::fromLatin1(c.text)), c.bTaken) << c.text;
    }

    // Builds the dialog in each language and checks the Next record text and the four preset
    // percentages, the last being 80.
    RenderBothLanguages(
        "willebrand_save",
        [] {
            auto* d = new CWillebrandSaveDlg(nullptr, 0);
            d->m_strCaption = "1 channel";
            d->Create();
            return d;
        },
        [](QWidget* w, bool bRussian) {
            auto* d = static_cast<CWillebrandSaveDlg*>(w);
            EXPECT_EQ(d->findChild<QPushButton*>("1083")->text(), bRussian ? "Следующая запись" : "Next record");
            auto* box = d->findChild<QComboBox*>("1082");
            ASSERT_EQ(box->count(), 4);
            EXPECT_EQ(box->itemText(3), "80");
        });
}

TEST(WillebrandSaveDlg, SaveActsAndSpeaksByMouseAsByKeyboard)
{
    RecordingPrompt prompt;
    struct Case {
        const char* text;
        bool bTaken;
    };
    const Case cases[] = {{"abc", false}, {"250", false}, {"50", true}};
    // The mouse on Save, and Return, which presses the default button: Next
    // record while records of today are missing, else Save.
    enum class Press { MouseOnSave, Return };
    for (int nToday : {0, 2}) {
        for (Press press : {Press::MouseOnSave, Press::Return}) {
            // Return presses the default button, Next record with none today; the mouse on Save,
            // and Return once two records exist, give Save.
            const int nExpected = press == Press::Return && nToday == 0 ? int(CWillebrandSaveDlg::SAVE_RESULT_NEXT_RECORD)
                                                                         : int(SAVE_RESULT_SAVE);
            CWillebrandSaveDlg dlg(nullptr, nToday);
            dlg.m_strCaption = QStringLiteral("1 channel");
            int nPosted = 0;
            QObject::connect(&dlg, &CSaveAnswerDlg::AnswerPosted, [&] { ++nPosted; });
            dlg.Create();
            // Key and mouse events reach the widgets only once the dialog is shown.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            auto* percentage = dlg.findChild<QComboBox*>("1082");
            auto* save = dlg.findChild<QPushButton*>("1002");
            for (const Case& c : cases) {
                prompt.Clear();
                // Typed as the user types, then pressed.
                percentage->lineEdit()->selectAll();
                QTest::keyClicks(percentage->lineEdit(), QString::fromLatin1(c.text));
                if (press == Press::MouseOnSave)
                    QTest::mouseClick(save, Qt::LeftButton);
                else
                    QTest::keyClick(percentage->lineEdit(), Qt::Key_Return);
                QCoreApplication::processEvents();
                const char* how = press == Press::MouseOnSave ? "mouse" : "Return";
                // The refused cases come first, so nPosted counts only the posting by "50".
                if (c.bTaken) {
                    EXPECT_TRUE(prompt.ShownIds().empty()) << c.text << how << nToday;
                    EXPECT_EQ(nPosted, 1) << c.text << how << nToday;
                    EXPECT_EQ(dlg.TakeAnswer(), nExpected) << c.text << how << nToday;
                    EXPECT_EQ(dlg.GetPercentage(), 50) << how << nToday;
                } else {
                    // A refused value shows the range prompt once and posts no answer.
                    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{IDS_PERCENTAGE_RANGE}) << c.text << how << nToday;
                    EXPECT_EQ(nPosted, 0) << c.text << how << nToday;
                }
            }
        }
    }
}

TEST(WillebrandRecords, TodaysCalibrationRecordsAreCountedByUseAndDay)
{
    ListViewItems list;
    auto add = [&](int nType, int p, int day) {
        CListDataItem r;
        r.m_nType = nType;
        MakeCalibrationRecord(r, p);
        // Set again after the record is made, so the record keeps the type under test whatever
        // MakeCalibrationRecord writes.
        r.m_nType = nType;
        r.m_timeRecord = {10, 0, 0, uint8_t(day), 1, 2026};
        list.Add(r);
    };
    add(RECORD_WILLEBRAND, 40, 15);
    add(RECORD_WILLEBRAND, 80, 15);
    add(RECORD_WILLEBRAND, -20, 15); // not used for the calibration
    add(RECORD_WILLEBRAND, 40, 14);  // yesterday
    add(RECORD_WILLEBRAND, 201, 15);
    add(RECORD_MEASUREMENT, 40, 15);
    // Only the first two count: -20 is not used for calibration, one is from the day before, 201
    // is out of range and one is a measurement.
    EXPECT_EQ(CountCalibrationRecordsOf(list, QDate(2026, 1, 15)), 2);
    // The name comes from MakeCalibrationRecord with the percentage 40.
    EXPECT_EQ(list.GetAt(0)->m_strName, "+ Calibration vWF 40%");
}

} // namespace
} // namespace zorv::test
