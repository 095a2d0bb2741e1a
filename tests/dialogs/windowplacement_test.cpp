// Where the windows stand: a frame that would leave the work area is moved
// back inside it, at once or when the window is first on the screen, and is
// left where the user puts it later; a question owned by the main window
// stands in front of the window that asked it, in its middle, and gives that
// window the focus back when it has gone, unless the asking window went
// meanwhile or another window came up; a window's timer asks for that window.
#include "dialogs/modaldialog.h"
#include "dialogs/windowplacement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace zorv::test {
namespace {

TEST(WindowPlacement, AFrameOffTheAreaIsMovedBackWithoutChangingItsSize)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect belowPanel(0, 30, 1600, 970);
    struct Case {
        const char* what;
        QRect area;
        QRect frame;
        QPoint expected;
    };
    for (const Case& c : {
             Case{"inside stays", screen, QRect(10, 20, 800, 525), QPoint(10, 20)},
             Case{"a recording window under the middle", screen, QRect(0, 495, 802, 527), QPoint(0, 473)},
             Case{"off the right", screen, QRect(1200, 100, 800, 525), QPoint(800, 100)},
             Case{"off the left and the top", screen, QRect(-40, -12, 300, 200), QPoint(0, 0)},
             Case{"larger than the area: title bar in sight", screen, QRect(300, 300, 2000, 1200), QPoint(0, 0)},
             Case{"under a panel", belowPanel, QRect(100, 0, 400, 300), QPoint(100, 30)},
             Case{"off the bottom of the area above a panel", QRect(0, 0, 1600, 960), QRect(5, 700, 400, 300),
                  QPoint(5, 660)},
         }) {
        const QRect r = FrameInside(c.frame, c.area);
        EXPECT_EQ(r.topLeft(), c.expected) << c.what;
        EXPECT_EQ(r.size(), c.frame.size()) << c.what;
    }
    EXPECT_EQ(FrameInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

QRect WorkArea(const QWidget& w) { return w.screen()->availableGeometry(); }

TEST(WindowPlacement, AShownWindowOffItsScreenIsMovedInsideAndOnlyThen)
{
    QWidget w(nullptr, Qt::Window);
    w.resize(300, 200);
    const QRect area = WorkArea(w);
    const QPoint off(area.right() - 100, area.bottom() - 50);
    w.move(off);
    // Hidden: nothing to do yet.
    EXPECT_FALSE(KeepFrameOnScreen(&w));
    EXPECT_EQ(w.pos(), off);

    InstallWindowKeeper();
    w.show();
    auto inside = [&] { return area.contains(w.frameGeometry()); };
    EXPECT_TRUE(QTest::qWaitFor(inside));
    EXPECT_EQ(w.size(), QSize(300, 200));

    // Put there by the user afterwards: left alone.
    w.move(off);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.pos(), off);
    // Called outright, the frame goes back inside.
    EXPECT_TRUE(KeepFrameOnScreen(&w));
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    EXPECT_FALSE(KeepFrameOnScreen(&w));

    // Shown again: kept again.
    w.hide();
    QCoreApplication::processEvents();
    w.move(off);
    w.show();
    EXPECT_TRUE(QTest::qWaitFor(inside));

    // Maximised, the window system has its size and place.
    w.showMaximized();
    QCoreApplication::processEvents();
    const QRect maximised = w.frameGeometry();
    KeepFrameOnScreen(&w);
    EXPECT_EQ(w.frameGeometry(), maximised);
}

// A main window and, apart from it, a channel window with its save dialog in
// front and active, as when the user has just pressed Save.
struct AskingScene {
    AskingScene()
    {
        main.setWindowTitle("main");
        main.setGeometry(100, 50, 600, 500);
        main.show();
        window->setWindowTitle("channel");
        window->setGeometry(20, 300, 500, 280);
        window->show();
        dialog->setWindowTitle("save");
        dialog->resize(260, 140);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    ~AskingScene() { delete window.data(); }
    QWidget main;
    QPointer<QWidget> window = new QWidget(nullptr, Qt::Window);
    QPointer<QDialog> dialog = new QDialog(window);
};

// Runs the box owned by the main window, as the program's messages are, and
// calls whileUp once it is on the screen; then it is answered.
void AskFromMain(QWidget& main, std::function<void(QMessageBox&)> whileUp)
{
    auto* box = new QMessageBox(QMessageBox::Warning, "Error!", "You must enter a name for the record!",
                                QMessageBox::Ok, &main);
    const QPointer<QMessageBox> alive(box);
    QTimer::singleShot(0, box, [box, whileUp] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        whileUp(*box);
        box->accept();
    });
    RunModal(*box);
    delete alive.data();
}

TEST(AskingWindow, TheBoxStandsForTheAskingDialogAndGivesItTheFocusBack)
{
    AskingScene s;
    bool bChecked = false;
    AskFromMain(s.main, [&](QMessageBox& box) {
        bChecked = true;
        // Owned by the main window, which outlives the channel window.
        EXPECT_EQ(box.parentWidget(), &s.main);
        // Kept in front of the dialog by the window system, not of the main window.
        ASSERT_NE(box.windowHandle(), nullptr);
        EXPECT_EQ(box.windowHandle()->transientParent(), s.dialog->windowHandle());
        // In the dialog's middle.
        const QPoint d = box.geometry().center() - s.dialog->geometry().center();
        EXPECT_LE(d.manhattanLength(), 4) << d.x() << "," << d.y();
    });
    EXPECT_TRUE(bChecked);
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.dialog));
    EXPECT_EQ(QApplication::activeWindow(), s.dialog.data());
}

TEST(AskingWindow, ATimerOfAWindowAsksForItsShownDialogWhicheverWindowIsActive)
{
    AskingScene s;
    // The user works in the main window when the channel's tick finds the
    // device gone.
    s.main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.main));
    {
        const CAskingScope scope(s.window);
        AskFromMain(s.main, [&](QMessageBox& box) {
            EXPECT_EQ(box.windowHandle()->transientParent(), s.dialog->windowHandle());
        });
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.dialog));
}

TEST(AskingWindow, NothingIsBroughtBackThatWentOrThatAnotherWindowCovered)
{
    {
        // The channel window closes while the box is up.
        AskingScene s;
        AskFromMain(s.main, [&](QMessageBox&) { delete s.window.data(); });
        EXPECT_TRUE(s.window.isNull());
        EXPECT_TRUE(s.dialog.isNull());
    }
    {
        // Closed with its dialog, to be deleted once the loop is over.
        AskingScene s;
        AskFromMain(s.main, [&](QMessageBox&) {
            s.dialog->hide();
            DeleteWindowLater(s.window);
        });
        QCoreApplication::processEvents();
        EXPECT_NE(QApplication::activeWindow(), s.dialog.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        // Another channel's save dialog comes up meanwhile and keeps the front.
        AskingScene s;
        QWidget other(nullptr, Qt::Window);
        other.setWindowTitle("other channel");
        other.setGeometry(560, 300, 300, 200);
        AskFromMain(s.main, [&](QMessageBox&) {
            other.show();
            other.activateWindow();
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &other);
    }
}

TEST(AskingWindow, ADialogOfTheAskingWindowItselfAndAnAnsweredOneAreLeftToThemselves)
{
    AskingScene s;
    // Owned by the asking dialog: no other window to stand for.
    {
        QMessageBox own(QMessageBox::Question, "1 channel", "Discard?", QMessageBox::Yes | QMessageBox::No,
                        s.dialog);
        QTimer::singleShot(0, &own, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
            EXPECT_EQ(own.windowHandle()->transientParent(), s.dialog->windowHandle());
            own.reject();
        });
        RunModal(own);
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.dialog));
    // Answered by a test's runner without being shown: nothing is brought
    // back, though the focus went elsewhere meanwhile.
    SetModalRunner([&](QDialog&) {
        QApplication::setActiveWindow(&s.main);
        return int(QDialog::Accepted);
    });
    QMessageBox answered(&s.main);
    EXPECT_EQ(RunModal(answered), int(QDialog::Accepted));
    SetModalRunner({});
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &s.main);
}

} // namespace
} // namespace zorv::test
