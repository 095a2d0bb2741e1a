// The shape-factor run on the simulated instrument and the lockstep clock:
// its prompts and waits handed to this thread through the bridge, the record
// read back from the file, the commands in order, Cancel at each step, too
// few points, and the program's end in the middle of a wait; channel 1 is
// held until the run is joined.
#include "channels/commentdlg.h"
#include "channels/guibridge.h"
#include "channels/shapeevaluator.h"
#include "res/texts.h"
#include "tests/channels/procedureroadsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <functional>

namespace zorv::test {
namespace {

constexpr int kStepMs = 250;

class ShapeRun : public ProcedureRoad {
protected:
    void SetUp() override
    {
        ProcedureRoad::SetUp();
        // Stirred, the plasma lets 30000 through; still, 33000.
        SetLight({{0, 30000, 30}, {52, 30000, 30}, {58, 33000, 30}, {400, 33000, 30}});
        // The run keeps the start the channel has: it counts from here.
        e->ResetChannelData(kChannel);
        ProcedureRunServices s;
        s.pEngine = e.get();
        s.pSettings = &settings;
        s.pBridge = &bridge;
        s.fnModel = [this] { return e->GetModel(kChannel); };
        s.fnSerial = [this] { return e->GetSerialNumber(kChannel); };
        ASSERT_TRUE(evaluator.Start(CChannelClaim(occupancy, kChannel, ChannelUse::ShapeFactor), s));
        EXPECT_EQ(occupancy.GetUse(kChannel), ChannelUse::ShapeFactor);
    }
    void TearDown() override
    {
        bridge.Close();
        evaluator.Join();
        ProcedureRoad::TearDown();
    }

    void Tick()
    {
        QCoreApplication::processEvents();
        if (CWaitDlg* w = VisibleDialog<CWaitDlg>())
            w->OnTimer();
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3600000 / kStepMs; ++i) {
            Tick();
            if (done())
                return true;
            Step(kStepMs);
        }
        return false;
    }
    // Events alone, the clock standing, until the run shows its next dialog
    // or ends: its step after a wait (copying its window) must see the
    // points of the wait's end however slowly its thread gets there.
    void Settle()
    {
        QElapsedTimer t;
        t.start();
        while (!VisibleDialog<QMessageBox>() && !VisibleDialog<CWaitDlg>() && evaluator.IsRunning() &&
               t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The run's next box, with its text; null when the run ended first.
    QMessageBox* NextBox()
    {
        Settle();
        RunUntil([&] { return VisibleDialog<QMessageBox>() || !evaluator.IsRunning(); });
        return VisibleDialog<QMessageBox>();
    }
    CWaitDlg* NextWait()
    {
        Settle();
        RunUntil([&] { return VisibleDialog<CWaitDlg>() || !evaluator.IsRunning(); });
        return VisibleDialog<CWaitDlg>();
    }
    void ExpectBox(QMessageBox* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->windowTitle(), "1 channel: shape evaluation");
    }
    // Through the stirred wait to the still one.
    void ToStillWait()
    {
        QMessageBox* box = NextBox();
        ExpectBox(box, LoadText(IDS_SHAPE_INSERT_PRP));
        Click(box, QMessageBox::Ok);
        QPointer<CWaitDlg> wait = NextWait();
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->GetText(), LoadText(IDS_SHAPE_STIRRER_ON));
        const int64_t from = clock.NowMs();
        ASSERT_TRUE(RunUntil([&] { return !wait || !wait->isVisible(); }));
        EXPECT_NEAR(clock.NowMs() - from, 50000, kStepMs);
    }
    bool Ended()
    {
        return RunUntil([&] { return !evaluator.IsRunning(); }) && occupancy.IsFree(kChannel);
    }

    CGuiBridge bridge;
    CChannelOccupancy occupancy;
    CShapeEvaluator evaluator{&doc};
};

TEST_F(ShapeRun, StirredThenStillGivesTheShapeFactorAndARecord)
{
    const int nBeeps = MessageBeepCount();
    ToStillWait();
    QPointer<CWaitDlg> wait = NextWait();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->GetText(), LoadText(IDS_SHAPE_STIRRER_OFF));
    ASSERT_TRUE(RunUntil([&] { return !wait || !wait->isVisible(); }));

    QMessageBox* box = NextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBeepCount(), nBeeps + 1);
    // X = ln(52000 / 33000), SF = ln(33000 / 30000) / ln(33000 / 52000) x 100.
    const double x = std::log(52000.0 / 33000.0);
    const double sf = std::log(1.1) / std::log(33000.0 / 52000.0) * 100;
    ExpectBox(box, ShapeResultMessage({sf, x}));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(RunUntil([&] { return VisibleDialog<CCommentDlg>() != nullptr; }));
    VisibleDialog<CCommentDlg>()->findChild<QLineEdit*>("1004")->setText(QStringLiteral("donor 12"));
    VisibleDialog<CCommentDlg>()->findChild<QPushButton*>("IDOK")->click();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(evaluator.m_dWater, kWater);

    const std::vector<CListDataItem> back = ReadBack();
    ASSERT_EQ(back.size(), 1u);
    const CListDataItem& r = back[0];
    EXPECT_EQ(r.m_nType, RECORD_SHAPE);
    EXPECT_EQ(r.m_strName, QStringLiteral("=Форма"));
    EXPECT_EQ(r.m_strComment, "donor 12");
    EXPECT_EQ(r.m_nFrequency, 4);
    const ShapeBlock b = ReadShapeBlock(r);
    EXPECT_NEAR(b.dShapeFactor, sf, 0.05);
    EXPECT_NEAR(b.dExtinction, x, 0.001);
    // Seconds from the last reset: the windows end before the phases' ends.
    EXPECT_EQ(b.nOnLast, b.nOnFirst + 19);
    EXPECT_EQ(b.nOffLast, b.nOffFirst + 19);
    EXPECT_LE(b.nOnLast + 1, b.nStirrerOff);
    EXPECT_LT(b.nStirrerOff, b.nOffFirst);
    EXPECT_NEAR(b.nOffLast - b.nOnLast, 80, 1);
    EXPECT_EQ(r.m_nPoints, (b.nOffLast + 1) * 4);
    EXPECT_EQ(r.m_dCheckLightLevel, r.m_pLightLevel[0]);
    EXPECT_EQ(r.m_dCheckMeanRadius, r.m_pMeanRadius[0]);
    EXPECT_EQ(r.m_dWaterLevel, kWater);
    EXPECT_EQ(r.m_nCheckPoint, 0);
    EXPECT_EQ(r.m_bCalibrated, 0);
    EXPECT_TRUE(r.m_strCalibration.isEmpty());
    EXPECT_EQ(r.m_nModel, 240);
    EXPECT_EQ(r.m_nSerialNumber, 1047);
    // The channel's points begin again after the record.
    EXPECT_LT(e->GetPointCount(kChannel), r.m_nPoints);
    // 400 rpm and on; off for the still phase; the speed found (none
    // reported: the stored 800 rpm) back.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"stirrer off", "speed 4", "stirrer on", "stirrer off", "speed 8"}));
}

TEST_F(ShapeRun, ACancelledCommentStillSavesAndCancelAtSaveSavesNothing)
{
    for (bool bSave : {false, true}) {
        SCOPED_TRACE(bSave ? "comment cancelled" : "Save? cancelled");
        if (bSave) {
            // The instrument reports the speed sent back before the next run.
            ASSERT_TRUE(RunUntil([&] { return e->GetStirringSpeed(kChannel) == 8; }));
            e->ResetChannelData(kChannel);
            ProcedureRunServices s;
            s.pEngine = e.get();
            s.pSettings = &settings;
            s.pBridge = &bridge;
            ASSERT_TRUE(evaluator.Start(CChannelClaim(occupancy, kChannel, ChannelUse::ShapeFactor), s));
        }
        ToStillWait();
        QMessageBox* box = NextBox();
        ASSERT_NE(box, nullptr);
        Click(box, bSave ? QMessageBox::Ok : QMessageBox::Cancel);
        if (bSave) {
            ASSERT_TRUE(RunUntil([&] { return VisibleDialog<CCommentDlg>() != nullptr; }));
            VisibleDialog<CCommentDlg>()->reject();
        }
        ASSERT_TRUE(Ended());
        EXPECT_EQ(ReadBack().size(), bSave ? 1u : 0u);
        EXPECT_EQ(Commands().back(), "speed 8");
    }
    EXPECT_TRUE(ReadBack()[0].m_strComment.isEmpty());
}

TEST_F(ShapeRun, CancelAtEachStepAndTooFewPoints)
{
    struct Case {
        const char* name;
        int nStep; // 0 the prompt, 1 the stirred wait, 2 the still wait, 3 no points
        std::vector<std::string> commands;
    };
    const std::vector<std::string> stirring = {"speed 4", "stirrer on", "speed 8", "stirrer off"};
    const Case cases[] = {
        {"prompt", 0, stirring},
        {"stirred wait", 1, stirring},
        {"still wait", 2, {"speed 4", "stirrer on", "stirrer off", "speed 8"}},
        {"too few points", 3, stirring},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!bFirst) {
            // The instrument reports the speed sent back before the next run.
            ASSERT_TRUE(RunUntil([&] { return e->GetStirringSpeed(kChannel) == 8; }));
            sim.SetAutoReports(path, c.nStep != 3);
            sim.ClearWritten(path);
            e->ResetChannelData(kChannel);
            ASSERT_TRUE(evaluator.Start(CChannelClaim(occupancy, kChannel, ChannelUse::ShapeFactor),
                                        {e.get(), &settings, &bridge, {}, {}}));
        }
        bFirst = false;
        QMessageBox* box = NextBox();
        ASSERT_NE(box, nullptr);
        if (c.nStep == 0) {
            Click(box, QMessageBox::Cancel);
        } else {
            Click(box, QMessageBox::Ok);
            QPointer<CWaitDlg> wait = NextWait();
            ASSERT_NE(wait, nullptr);
            if (c.nStep == 1) {
                wait->reject();
            } else if (c.nStep == 3) {
                ASSERT_TRUE(RunUntil([&] { return !wait || !wait->isVisible(); }));
                QMessageBox* error = NextBox();
                ExpectBox(error, LoadText(IDS_SHAPE_ERROR));
                Click(error, QMessageBox::Ok);
            } else {
                ASSERT_TRUE(RunUntil([&] { return !wait || !wait->isVisible(); }));
                wait = NextWait();
                ASSERT_NE(wait, nullptr);
                wait->reject();
            }
        }
        ASSERT_TRUE(Ended());
        std::vector<std::string> commands = Commands();
        // The reading thread's own, as it opened the device.
        if (!commands.empty() && commands.front() == "stirrer off" && commands.size() > c.commands.size())
            commands.erase(commands.begin());
        EXPECT_EQ(commands, c.commands);
    }
    EXPECT_TRUE(ReadBack().empty());
}

TEST_F(ShapeRun, TheProgramsEndAnswersTheRunAndJoinsIt)
{
    QMessageBox* box = NextBox();
    ASSERT_NE(box, nullptr);
    Click(box, QMessageBox::Ok);
    ASSERT_NE(NextWait(), nullptr);
    // As the application ends: the bridge answers every question as
    // cancelled, then the run is awaited; the channel is free.
    bridge.Close();
    evaluator.Join();
    EXPECT_FALSE(evaluator.IsRunning());
    EXPECT_TRUE(occupancy.IsFree(kChannel));
    EXPECT_EQ(Commands().back(), "stirrer off");
    EXPECT_TRUE(ReadBack().empty());
}

TEST_F(ShapeRun, AnUncalibratedChannelIsRefusedWithoutTouchingTheStirrer)
{
    bridge.Close();
    evaluator.Join();
    CGuiBridge second;
    Registry().DeleteSection(QStringLiteral("Calibration"));
    sim.ClearWritten(path);
    ASSERT_TRUE(evaluator.Start(CChannelClaim(occupancy, kChannel, ChannelUse::ShapeFactor),
                                {e.get(), &settings, &second, {}, {}}));
    QMessageBox* box = NextBox();
    ExpectBox(box, LoadText(IDS_MUST_CALIBRATE));
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(Ended());
    EXPECT_TRUE(Commands().empty());
    second.Close();
}

} // namespace
} // namespace zorv::test
