#include "app/messageboxprompt.h"
#include "channels/guibridge.h"
#include "tests/app/apptestsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace zorv::test {
namespace {

// Presses a button of the next message box once it is up, and notes which
// thread showed the box.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(button))
                return;
            m_bOnUiThread = box->thread() == QApplication::instance()->thread() &&
                            QThread::currentThread() == QApplication::instance()->thread();
            m_timer.stop();
            box->button(button)->click();
        });
        m_timer.start(5);
    }
    bool m_bOnUiThread = false;

private:
    QTimer m_timer;
};

TEST(MessageBoxPromptTest, TheButtonPressedIsTheAnswerOnEveryThread)
{
    CGuiBridge bridge;
    CMessageBoxPrompt prompt(bridge);
    {
        BoxAnswerer ok(QMessageBox::Ok);
        EXPECT_EQ(prompt.Message(QStringLiteral("Print?"), MB_OKCANCEL, 0), IDOK);
    }
    {
        BoxAnswerer cancel(QMessageBox::Cancel);
        EXPECT_EQ(prompt.Message(QStringLiteral("Print?"), MB_OKCANCEL, 0), IDCANCEL);
    }
    // A worker's question is shown by the user-interface thread.
    BoxAnswerer yes(QMessageBox::Yes);
    int nAnswer = 0;
    RunBesideEventLoop([&] { nAnswer = prompt.Message(QStringLiteral("Save?"), MB_YESNO | MB_ICONQUESTION, 0); });
    EXPECT_EQ(nAnswer, IDYES);
    EXPECT_TRUE(yes.m_bOnUiThread);
}

TEST(MessageBoxPromptTest, AWorkerAskingAfterTheEventsEndedIsNotLeftWaiting)
{
    CGuiBridge bridge;
    CMessageBoxPrompt prompt(bridge);
    // This thread handles no events, as at the end of the program while it
    // waits for its threads; the worker must come back all the same.
    std::atomic<bool> started{false};
    int nWaiting = 0;
    std::thread waiting([&] {
        started = true;
        nWaiting = prompt.Message(QStringLiteral("Save?"), MB_YESNO, 0);
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it reach its wait
    bridge.Close();
    waiting.join();
    EXPECT_EQ(nWaiting, IDNO);

    int nLate = 0;
    std::thread late([&] { nLate = prompt.Message(QStringLiteral("Stop?"), MB_OKCANCEL, 0); });
    late.join();
    EXPECT_EQ(nLate, IDCANCEL);
    // Nothing is left to pop up once events run again.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace zorv::test
