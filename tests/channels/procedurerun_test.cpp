// A procedure's worker thread: the claim held until the join, the calls it
// hands to the user-interface thread (through the event loop, or through a
// join that waits), the end of the program cancelling its box, the beep.
#include "channels/channelwindow.h"
#include "channels/guibridge.h"
#include "channels/procedurerun.h"
#include "lib/prompt.h"
#include "lib/uilanguage.h"
#include "res/texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <functional>
#include <vector>

namespace zorv::test {
namespace {

bool RunEventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TEST(ProcedureRun, HoldsTheClaimUntilItEndsAndHandsItsCallsToTheUserInterfaceThread)
{
    CProcedureRun run;
    std::vector<bool> onUiThread;
    std::atomic<bool> bRussianInWorker{false};
    const bool bRussianBefore = IsTextLanguageRussian();
    SetTextLanguageRussian(true);
    ASSERT_TRUE(run.Start(CChannelClaim(g_occupancy, 0, ChannelUse::Counter), [&] {
        bRussianInWorker = IsTextLanguageRussian();
        for (int i = 0; i < 2; ++i)
            run.RunOnUiThread([&] { onUiThread.push_back(QThread::currentThread() == qApp->thread()); });
    }));
    EXPECT_TRUE(run.IsRunning());
    EXPECT_EQ(g_occupancy.GetUse(0), ChannelUse::Counter);
    // A second run waits for the first: refused, and its claim goes.
    EXPECT_FALSE(run.Start(CChannelClaim(g_occupancy, 1, ChannelUse::Counter), [] {}));
    EXPECT_TRUE(g_occupancy.IsFree(1));

    // The run ends by itself and is joined through the event loop.
    ASSERT_TRUE(RunEventsUntil([&] { return !run.IsRunning(); }));
    SetTextLanguageRussian(bRussianBefore);
    EXPECT_EQ(onUiThread, (std::vector<bool>{true, true}));
    EXPECT_TRUE(bRussianInWorker);
    EXPECT_TRUE(g_occupancy.IsFree(0));

    // No claim, no run.
    EXPECT_FALSE(run.Start(CChannelClaim(), [] {}));
}

TEST(ProcedureRun, AJoinServesTheWorkersCallsWithoutTheEventLoop)
{
    CProcedureRun run;
    int nCalls = 0;
    const int nBeeps = MessageBeepCount();
    ASSERT_TRUE(run.Start(CChannelClaim(g_occupancy, 0, ChannelUse::ShapeFactor), [&] {
        run.RunOnUiThread([&] { ++nCalls; });
        run.Beep(MB_ICONASTERISK);
        run.Beep(0);
    }));
    run.Join();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(MessageBeepCount() - nBeeps, 2);
    EXPECT_TRUE(g_occupancy.IsFree(0));
    // The run's own end, still posted, finds nothing more to join.
    QCoreApplication::processEvents();
    EXPECT_FALSE(run.IsRunning());
}

TEST(ProcedureRun, TheProgramsEndCancelsTheOpenBoxAndJoins)
{
    QWidget window;
    CGuiBridge bridge;
    bridge.SetParentWindow(&window);
    SetGuiBridge(&bridge);
    CProcedureRun run;
    std::atomic<int> nAnswer{0};
    std::atomic<bool> bBeepedAfter{false};
    ASSERT_TRUE(run.Start(CChannelClaim(g_occupancy, 0, ChannelUse::Counter), [&] {
        nAnswer = bridge.MessageBox(QStringLiteral("Add 0.05ml PRP"), ChannelCaption(0), MB_OKCANCEL);
        run.Beep(0); // the Cancel path still reaches the user-interface thread
        bBeepedAfter = true;
    }));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(RunEventsUntil([&] { return (box = window.findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), LoadText(IDS_CHANNEL_CAPTION).replace("%d", "1"));
    EndProcedureRuns();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(nAnswer, IDCANCEL);
    EXPECT_TRUE(bBeepedAfter);
    EXPECT_TRUE(g_occupancy.IsFree(0));
    SetGuiBridge(nullptr);
}

} // namespace
} // namespace zorv::test
