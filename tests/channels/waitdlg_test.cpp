// The countdown dialog on the test clock, its ticks called by the test.
#include "channels/waitdlg.h"
#include "lib/prompt.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace zorv::test {
namespace {

// The notices posted so far.
QList<QList<QVariant>> Notices(QSignalSpy& spy)
{
    QCoreApplication::processEvents();
    return spy;
}

TEST(WaitDlg, FourteenSecondsEndOnceWithTheCode)
{
    TestClock clock;
    QWidget owner;
    CWaitDlg dlg(QStringLiteral("Initializing the channel"), QStringLiteral("2 channel"), 14, 1, 0, 300);
    QSignalSpy spy(&dlg, &CWaitDlg::WaitDone);
    dlg.Create(&owner);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "2 channel");
    EXPECT_EQ(dlg.GetProgress(), 0);

    // (milliseconds since creation, progress): 13 x 100 / 14 = 92 in the last second.
    const std::pair<int, int> steps[] = {{50, 0}, {999, 0}, {1000, 7}, {7000, 50}, {13000, 92}, {13999, 92}};
    int64_t nNow = 0;
    for (auto [ms, progress] : steps) {
        clock.Advance(ms - nNow);
        nNow = ms;
        dlg.OnTimer();
        EXPECT_EQ(dlg.GetProgress(), progress) << ms;
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(Notices(spy).isEmpty());

    clock.Advance(1);
    dlg.OnTimer();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDOK);
    // Posted, not sent: nothing has arrived before the events run.
    EXPECT_TRUE(spy.isEmpty());
    auto notices = Notices(spy);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toInt(), 1);
    EXPECT_EQ(notices[0][1].toInt(), CWaitDlg::WAIT_ELAPSED);

    // Nothing more: later ticks, Cancel, Escape.
    clock.Advance(5000);
    dlg.OnTimer();
    dlg.reject();
    EXPECT_EQ(Notices(spy).size(), 1);
}

// The notifying form is at its corner, its own explicit position, when it
// shows: the window system puts its frame there. A position set only once
// it shows could come too late (centred over its owner, or left to the
// window system when it equals the default).
TEST(WaitDlg, TheNotifyingFormIsPlacedBeforeItShows)
{
    struct ShowWatch : QObject {
        bool eventFilter(QObject* o, QEvent* ev) override
        {
            if (ev->type() == QEvent::Show) {
                auto* w = static_cast<QWidget*>(o);
                pos = w->pos();
                bExplicit = w->testAttribute(Qt::WA_Moved);
                ++nShows;
            }
            return false;
        }
        QPoint pos;
        bool bExplicit = false;
        int nShows = 0;
    };
    TestClock clock;
    QWidget owner;
    owner.setGeometry(200, 150, 400, 300);
    owner.show();
    for (const QPoint corner : {QPoint(0, 0), QPoint(150, 300)}) {
        CWaitDlg dlg(QStringLiteral("Stirring ..."), QStringLiteral("3 channel"), 6, 2, corner.x(), corner.y());
        ShowWatch watch;
        dlg.installEventFilter(&watch);
        for (int nShowing = 1; nShowing <= 2; ++nShowing) {
            dlg.Create(&owner);
            EXPECT_EQ(watch.nShows, nShowing);
            EXPECT_EQ(watch.pos, corner) << nShowing;
            EXPECT_TRUE(watch.bExplicit) << nShowing;
            EXPECT_EQ(dlg.frameGeometry().topLeft(), corner) << nShowing;
            // Moved away by the user, the next wait is back at the corner.
            dlg.DestroyWindow();
            dlg.move(500, 400);
        }
    }
}

TEST(WaitDlg, ALateTickEndsTheWaitAtOnce)
{
    TestClock clock;
    CWaitDlg dlg(QStringLiteral("Wait"), QStringLiteral("1 channel"), 14, 0, 0, 0);
    QSignalSpy spy(&dlg, &CWaitDlg::WaitDone);
    dlg.Create(nullptr);
    clock.Advance(12500);
    dlg.OnTimer();
    EXPECT_EQ(dlg.GetProgress(), 85);
    // The thread was busy across the end: the next tick comes 3 s late.
    clock.Advance(3000);
    dlg.OnTimer();
    EXPECT_FALSE(dlg.IsCounting());
    ASSERT_EQ(Notices(spy).size(), 1);
    EXPECT_EQ(spy[0][1].toInt(), CWaitDlg::WAIT_ELAPSED);
}

TEST(WaitDlg, CancelNotifiesInTheNotifyingFormOnly)
{
    TestClock clock;
    for (bool bEscape : {false, true}) {
        CWaitDlg dlg(QStringLiteral("Wait"), QStringLiteral("3 channel"), 14, 2, 0, 0);
        QSignalSpy spy(&dlg, &CWaitDlg::WaitDone);
        dlg.Create(nullptr);
        clock.Advance(3000);
        dlg.OnTimer();
        if (bEscape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.findChild<QPushButton*>("IDCANCEL")->click();
        EXPECT_FALSE(dlg.isVisible());
        ASSERT_EQ(Notices(spy).size(), 1);
        EXPECT_EQ(spy[0][0].toInt(), 2);
        EXPECT_EQ(spy[0][1].toInt(), CWaitDlg::WAIT_CANCELLED);
        // The time running out afterwards tells nothing more.
        clock.Advance(20000);
        dlg.OnTimer();
        EXPECT_EQ(Notices(spy).size(), 1);
    }

    // The modal form: its result, and no notice; Enter does not end it.
    CWaitDlg modal(nullptr, QStringLiteral("Wait"), QStringLiteral("Counter"), 50);
    QSignalSpy spy(&modal, &CWaitDlg::WaitDone);
    int nResult = -1;
    QObject::connect(&modal, &QDialog::finished, [&](int r) { nResult = r; });
    modal.open();
    QTest::keyClick(&modal, Qt::Key_Return);
    EXPECT_TRUE(modal.isVisible());
    modal.findChild<QPushButton*>("IDCANCEL")->click();
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(Notices(spy).isEmpty());
}

TEST(WaitDlg, TheModalFormEndsWithOkWhenTheTimeIsUp)
{
    TestClock clock;
    for (int nSeconds : {0, 3}) {
        CWaitDlg modal(nullptr, QStringLiteral("Wait"), QStringLiteral("Shape"), nSeconds);
        QSignalSpy spy(&modal, &CWaitDlg::WaitDone);
        int nResult = -1;
        QObject::connect(&modal, &QDialog::finished, [&](int r) { nResult = r; });
        modal.open();
        // No time at all ends at the first tick, without a division.
        clock.Advance(nSeconds * 1000);
        modal.OnTimer();
        EXPECT_EQ(nResult, IDOK) << nSeconds;
        EXPECT_FALSE(modal.isVisible());
        EXPECT_TRUE(Notices(spy).isEmpty());
    }
}

TEST(WaitDlg, CreatedAgainItCountsFromZero)
{
    TestClock clock;
    CWaitDlg dlg(QStringLiteral("Wait"), QStringLiteral("4 channel"), 10, 3, 0, 0);
    QSignalSpy spy(&dlg, &CWaitDlg::WaitDone);
    dlg.Create(nullptr);
    clock.Advance(10000);
    dlg.OnTimer();
    dlg.DestroyWindow();
    ASSERT_EQ(Notices(spy).size(), 1);

    clock.Advance(60000); // the object waited a minute for its next use
    dlg.Create(nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.GetProgress(), 0);
    clock.Advance(5000);
    dlg.OnTimer();
    EXPECT_EQ(dlg.GetProgress(), 50);
    EXPECT_EQ(Notices(spy).size(), 1);
    clock.Advance(5000);
    dlg.OnTimer();
    ASSERT_EQ(Notices(spy).size(), 2);
    EXPECT_EQ(spy[1][1].toInt(), CWaitDlg::WAIT_ELAPSED);
}

} // namespace
} // namespace zorv::test
