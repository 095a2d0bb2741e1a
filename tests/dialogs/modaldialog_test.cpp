// The one modal helper: a window closed while a modal loop runs is hidden at
// once and deleted only after the loop and the handler that started it have
// returned; a dialog that goes with its parent during the loop ends as
// Rejected and is not touched again; both with the real loop and with a
// test's runner.
#include "dialogs/modaldialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace zorv::test {
namespace {

// What deleteLater() leaves at the level the call came from is deleted here,
// as the loop that called it would.
void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs fn inside the dialog's loop: from a timer under exec(), or from the
// runner that stands in for it.
enum class Loop { Exec, Runner };

int RunWithin(Loop loop, QDialog& dlg, std::function<void()> fn, int nEnd = QDialog::Accepted)
{
    if (loop == Loop::Runner) {
        SetModalRunner([fn, nEnd](QDialog& d) {
            const QPointer<QDialog> alive(&d);
            fn();
            return alive ? nEnd : int(QDialog::Rejected);
        });
        const int n = RunModal(dlg);
        SetModalRunner({});
        return n;
    }
    const QPointer<QDialog> alive(&dlg);
    QTimer::singleShot(0, [fn, alive, nEnd] {
        fn();
        if (alive)
            alive->done(nEnd);
    });
    return RunModal(dlg);
}

class ModalLoop : public ::testing::TestWithParam<Loop> {};

TEST_P(ModalLoop, AWindowClosedDuringTheLoopGoesOnlyAfterTheLoopAndItsHandler)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->show();
    const QPointer<QWidget> alive(window);
    bool bHiddenAtOnce = false;
    bool bThereInTheLoop = false;
    int nResult = -1;
    {
        // On the stack and a child of the window, as a window's own dialog is.
        QDialog dlg(window);
        nResult = RunWithin(GetParam(), dlg, [&] {
            EXPECT_EQ(ModalLoopDepth(), 1);
            DeleteWindowLater(window);
            bHiddenAtOnce = window->isHidden();
            // A deletion posted in the loop would be carried out here.
            RunDeferredDeletes();
            bThereInTheLoop = !alive.isNull();
        });
        EXPECT_EQ(ModalLoopDepth(), 0);
        // Back in the handler that ran the dialog: the window is still there.
        ASSERT_FALSE(alive.isNull());
        EXPECT_EQ(dlg.parentWidget(), window);
    }
    EXPECT_TRUE(bHiddenAtOnce);
    EXPECT_TRUE(bThereInTheLoop);
    EXPECT_EQ(nResult, QDialog::Accepted);
    RunDeferredDeletes();
    EXPECT_TRUE(alive.isNull());
}

TEST_P(ModalLoop, ADialogThatGoesWithItsParentIsRejectedAndLeftAlone)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->show();
    const QPointer<QDialog> dlg(new QDialog(window));
    const int nResult = RunWithin(GetParam(), *dlg, [&] { delete window; });
    EXPECT_EQ(nResult, QDialog::Rejected);
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(ModalLoopDepth(), 0);
}

TEST_P(ModalLoop, AWindowClosedInAnInnerLoopWaitsForTheOuterOne)
{
    QWidget main;
    auto* window = new QWidget(nullptr, Qt::Window);
    const QPointer<QWidget> alive(window);
    bool bAfterInner = false;
    QDialog outer(&main);
    RunWithin(GetParam(), outer, [&] {
        QDialog inner(&main);
        // The inner one always runs its real loop, under the outer one.
        QTimer::singleShot(0, &inner, [&] {
            EXPECT_EQ(ModalLoopDepth(), 2);
            DeleteWindowLater(window);
            inner.accept();
        });
        SetModalRunner({});
        RunModal(inner);
        RunDeferredDeletes();
        bAfterInner = !alive.isNull();
    });
    EXPECT_TRUE(bAfterInner);
    RunDeferredDeletes();
    EXPECT_TRUE(alive.isNull());
}

INSTANTIATE_TEST_SUITE_P(ExecAndRunner, ModalLoop, ::testing::Values(Loop::Exec, Loop::Runner),
                         [](const ::testing::TestParamInfo<Loop>& i) {
                             return std::string(i.param == Loop::Exec ? "Exec" : "Runner");
                         });

TEST(ModalLoop, AWindowClosedWithNoLoopRunningGoesFromTheEventLoop)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->show();
    const QPointer<QWidget> alive(window);
    DeleteWindowLater(window);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(alive.isNull());
    RunDeferredDeletes();
    EXPECT_TRUE(alive.isNull());
}

} // namespace
} // namespace zorv::test
