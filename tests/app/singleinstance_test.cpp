/*
 * Tests that one copy of the program, holding a lock file and listening on a local socket, stands
 * as the running copy and that later copies hand their start over to it. Every copy in a test is
 * given the same lock and socket paths inside an AppSandbox. A first copy answers only after
 * TryBecomeFirst, Listen and SetResponder have all been called. A later copy calls
 * HandOverToRunningCopy, inside RunBesideEventLoop wherever the first copy is expected to answer.
 * What arrives is counted with QSignalSpy on activateRequested and openRequested.
 */
#include "app/singleinstance.h"
#include "tests/app/apptestsupport.h"

#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

namespace zorv::test {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    // Shared paths are what let two CSingleInstance objects in one process find each other.
    void Name(CSingleInstance& s) { s.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock")); }
    // The running copy, with a window that answers.
    void StartFirst(CSingleInstance& first)
    {
        Name(first);
        ASSERT_TRUE(first.TryBecomeFirst());
        ASSERT_TRUE(first.Listen());
        // Without this responder a listening copy still refuses hand-overs, as
        // RunningCopyWithoutWindowIsNotAskedForward shows.
        first.SetResponder([] { return CSingleInstance::AreYouMeAnswer(); });
    }
    AppSandbox m_box;
};

TEST_F(SingleInstanceTest, SecondCopyHandsOverToTheFirst)
{
    CSingleInstance first;
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    QSignalSpy raised(&first, &CSingleInstance::activateRequested);

    bool bSecondIsFirst = true;
    bool bHandedOver = false;
    RunBesideEventLoop([&] {
        CSingleInstance second;
        Name(second);
        bSecondIsFirst = second.TryBecomeFirst();
        bHandedOver = second.HandOverToRunningCopy(5000);
    });
    EXPECT_FALSE(bSecondIsFirst);
    EXPECT_TRUE(bHandedOver);
    // Exactly one activation per hand-over, not one per connection attempt.
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstanceTest, DocumentOfTheLaterCopyReachesTheRunningOneWhateverItsName)
{
    CSingleInstance first;
    ASSERT_NO_FATAL_FAILURE(StartFirst(first));
    QSignalSpy raised(&first, &CSingleInstance::activateRequested);
    QSignalSpy opened(&first, &CSingleInstance::openRequested);

    // Any byte but NUL may be in a name, a line end and a long run included.
    const QString names[] = {
        QStringLiteral("/data/Анализ 12.qzv"),
        QStringLiteral("/data/two\nlines.qzv"),
        QStringLiteral("/data/") + QString(3000, QLatin1Char('x')) + QStringLiteral(".qzv"),
    };
    for (const QString& name : names) {
        bool bHandedOver = false;
        RunBesideEventLoop([&] {
            CSingleInstance second;
            Name(second);
            bHandedOver = second.HandOverToRunningCopy(5000, name);
        });
        EXPECT_TRUE(bHandedOver);
        // openRequested arrives through events after the hand-over returns, so the test waits for
        // it; the name must come back unchanged, byte for byte.
        ASSERT_TRUE(WaitForEvents([&] { return !opened.isEmpty(); })) << name.left(40).toStdString();
        EXPECT_EQ(opened.takeFirst().at(0).toString(), name);
        EXPECT_EQ(raised.count(), 1);
        // Cleared so that each name's hand-over is counted on its own.
        raised.clear();
    }

    // What no later copy sends opens nothing and raises nothing.
    const QByteArray lines[] = {
        "OPEN " + QByteArray("relative/name.qzv").toBase64(),
        "OPEN " + QByteArray("/with\0nul.qzv", 14).toBase64(),
        "OPEN not base64 at all!",
        "OPEN ",
        "OPEN " + QByteArray(20000, 'A'),
    };
    // Each line goes out on a raw socket after the correct answer, so only the OPEN line itself
    // can be the reason for refusing it: a relative path, an embedded NUL, text that is not
    // base64, nothing at all, and an overlong run.
    for (const QByteArray& line : lines) {
        RunBesideEventLoop([&] {
            QLocalSocket s;
            s.connectToServer(m_box.Path("zorv.sock"));
            ASSERT_TRUE(s.waitForConnected(5000));
            s.write(CSingleInstance::AreYouMeAnswer() + "\n" + line + "\n");
            s.waitForBytesWritten(5000);
            s.waitForDisconnected(5000);
        });
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.isEmpty()) << line.left(40).toStdString();
        EXPECT_EQ(raised.count(), 0) << line.left(40).toStdString();
    }
}

TEST_F(SingleInstanceTest, RunningCopyWithoutWindowIsNotAskedForward)
{
    // Holds the lock, but nothing answers: before it listens, or while it
    // has no window to answer for.
    CSingleInstance first;
    Name(first);
    ASSERT_TRUE(first.TryBecomeFirst());
    QSignalSpy raised(&first, &CSingleInstance::activateRequested);

    CSingleInstance second;
    Name(second);
    EXPECT_FALSE(second.TryBecomeFirst());
    // Lock held but nothing listening yet: the 200 ms wait ends in false, with no event loop
    // needed.
    EXPECT_FALSE(second.HandOverToRunningCopy(200));

    // Listening now but with no responder set, so the hand-over still fails and nothing is raised.
    ASSERT_TRUE(first.Listen());
    bool bHandedOver = true;
    RunBesideEventLoop([&] { bHandedOver = second.HandOverToRunningCopy(5000); });
    EXPECT_FALSE(bHandedOver);
    EXPECT_EQ(raised.count(), 0);
}

TEST_F(SingleInstanceTest, LockIsFreeAgainWhenTheFirstEnds)
{
    {
        CSingleInstance first;
        Name(first);
        ASSERT_TRUE(first.TryBecomeFirst());
        ASSERT_TRUE(first.Listen());
    }
    CSingleInstance next;
    Name(next);
    // Destroying the first copy has released both the lock and the socket name.
    EXPECT_TRUE(next.TryBecomeFirst());
    EXPECT_TRUE(next.Listen());
}

TEST_F(SingleInstanceTest, UnusableRuntimeFolderDoesNotKeepTheProgramFromStarting)
{
    CSingleInstance only;
    only.SetNames(m_box.Path("no/such/folder/zorv.lock"), m_box.Path("zorv.sock"));
    // The lock cannot be created in a missing folder, yet the copy still counts as first.
    EXPECT_TRUE(only.TryBecomeFirst());
}

TEST_F(SingleInstanceTest, AWrongAnswerIsNoRunningCopy)
{
    // Something else listens under the name and answers nonsense.
    QLocalServer other;
    // Clears any leftover socket of that name so that listen can succeed.
    QLocalServer::removeServer(m_box.Path("zorv.sock"));
    ASSERT_TRUE(other.listen(m_box.Path("zorv.sock")));
    QObject::connect(&other, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = other.nextPendingConnection();
        // Every request gets a line that is not AreYouMeAnswer.
        QObject::connect(s, &QLocalSocket::readyRead, [s] { s->write("WHO?\n"); });
    });
    bool bHandedOver = true;
    RunBesideEventLoop([&] {
        CSingleInstance second;
        Name(second);
        bHandedOver = second.HandOverToRunningCopy(5000);
    });
    EXPECT_FALSE(bHandedOver);
}

} // namespace
} // namespace zorv::test
