#include "app/messageboxprompt.h"
#include "channels/guibridge.h"
#include "dialogs/modaldialog.h"
#include "tests/app/apptestsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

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

// A channel window with its record-save dialog in front, the active window
// when a question comes up, and closed while the question is up: outright,
// or as the frame closes a channel window.
struct ClosingWindow {
    ClosingWindow()
    {
        window->show();
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        QCoreApplication::processEvents();
    }
    ~ClosingWindow() { delete window.data(); }
    void Close(bool bOutright)
    {
        if (bOutright)
            delete window.data();
        else
            DeleteWindowLater(window);
        // What was posted for deletion in the loop would go here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<QWidget> window = new QWidget(nullptr, Qt::Window);
    QPointer<QDialog> dialog = new QDialog(window);
};

// Once the prompt's dialog is up: the window closes, then the dialog is answered.
template <class Dialog>
class CloseThenAnswer {
public:
    CloseThenAnswer(ClosingWindow& w, bool bOutright, std::function<void(Dialog&)> answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &w, bOutright, answer] {
            auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            m_timer.stop();
            m_pShown = dlg;
            m_pParent = dlg->parentWidget();
            w.Close(bOutright);
            ASSERT_FALSE(m_pShown.isNull());
            answer(*dlg);
        });
        m_timer.start(5);
    }
    QPointer<Dialog> m_pShown;
    QPointer<QWidget> m_pParent;

private:
    QTimer m_timer;
};

TEST(MessageBoxPromptTest, TheBoxStandsInFrontOfTheMainWindowAndOutlivesAWindowClosedMeanwhile)
{
    for (bool bOutright : {true, false}) {
        QWidget main;
        main.show();
        CGuiBridge bridge;
        bridge.SetParentWindow(&main);
        CMessageBoxPrompt prompt(bridge);
        ClosingWindow w;
        ASSERT_EQ(QApplication::activeWindow(), w.dialog.data());
        CloseThenAnswer<QMessageBox> yes(w, bOutright, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        EXPECT_EQ(prompt.Message(QStringLiteral("Save?"), MB_YESNO | MB_ICONQUESTION, 0), IDYES) << bOutright;
        EXPECT_EQ(yes.m_pParent.data(), &main);
        // Not left behind either.
        EXPECT_TRUE(yes.m_pShown.isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.window.isNull());
    }
}

TEST(MessageBoxPromptTest, TheBoxStandsForTheWindowThatAskedAndGivesItTheFocusBack)
{
    // On the user-interface thread (the record-save dialog's "Error!") and
    // from a worker through the bridge.
    for (bool bWorker : {false, true}) {
        QWidget main;
        main.setGeometry(200, 40, 700, 600);
        main.show();
        CGuiBridge bridge;
        bridge.SetParentWindow(&main);
        CMessageBoxPrompt prompt(bridge);
        ClosingWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.dialog));
        QPointer<QMessageBox> shown;
        QWindow* pStandsFor = nullptr;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle())
                return;
            timer.stop();
            shown = box;
            pStandsFor = box->windowHandle()->transientParent();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(5);
        const QString text = QStringLiteral("You must enter a name for the record!");
        if (bWorker)
            RunBesideEventLoop([&] { prompt.MessageWithCaption(text, QStringLiteral("Error!"), MB_OK, 0); });
        else
            prompt.MessageWithCaption(text, QStringLiteral("Error!"), MB_OK, 0);
        ASSERT_FALSE(timer.isActive()) << bWorker;
        // Owned by the main window, in front of the dialog that asked.
        EXPECT_EQ(pStandsFor, w.dialog->windowHandle()) << bWorker;
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.dialog)) << bWorker;
        EXPECT_EQ(QApplication::activeWindow(), w.dialog.data()) << bWorker;
    }
}

TEST(MessageBoxPromptTest, TheFileDialogsOutliveAWindowClosedMeanwhile)
{
    QTemporaryDir dir;
    for (bool bSave : {false, true}) {
        for (bool bOutright : {true, false}) {
            QWidget main;
            main.show();
            CGuiBridge bridge;
            bridge.SetParentWindow(&main);
            CQtFileDialogs dialogs(bridge);
            ClosingWindow w;
            const QString chosen = QDir(dir.path()).filePath(QStringLiteral("run 5"));
            CloseThenAnswer<QFileDialog> pick(w, bOutright, [&](QFileDialog& dlg) {
                dlg.selectFile(chosen);
                static_cast<QDialog&>(dlg).accept(); // as its button does
            });
            FileDialogRequest request;
            request.folder = dir.path();
            request.defaultExt = QStringLiteral("qzv");
            QString path;
            const bool bChosen =
                bSave ? dialogs.GetSaveFileName(request, path) : dialogs.GetOpenFileName(request, path);
            EXPECT_TRUE(bChosen) << bSave << bOutright;
            EXPECT_EQ(path, chosen + QStringLiteral(".qzv"));
            EXPECT_EQ(pick.m_pParent.data(), &main);
            EXPECT_TRUE(pick.m_pShown.isNull());
        }
    }
}

} // namespace
} // namespace zorv::test
