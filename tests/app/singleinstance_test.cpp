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
    void Name(CSingleInstance& s) { s.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock")); }
    AppSandbox m_box;
};

TEST_F(SingleInstanceTest, SecondCopyHandsOverToTheFirst)
{
    CSingleInstance first;
    Name(first);
    ASSERT_TRUE(first.TryBecomeFirst());
    ASSERT_TRUE(first.Listen());
    first.SetResponder([] { return CSingleInstance::AreYouMeAnswer(); });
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
    EXPECT_EQ(raised.count(), 1);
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
    EXPECT_FALSE(second.HandOverToRunningCopy(200));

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
    EXPECT_TRUE(next.TryBecomeFirst());
    EXPECT_TRUE(next.Listen());
}

TEST_F(SingleInstanceTest, UnusableRuntimeFolderDoesNotKeepTheProgramFromStarting)
{
    CSingleInstance only;
    only.SetNames(m_box.Path("no/such/folder/zorv.lock"), m_box.Path("zorv.sock"));
    EXPECT_TRUE(only.TryBecomeFirst());
}

TEST_F(SingleInstanceTest, AWrongAnswerIsNoRunningCopy)
{
    // Something else listens under the name and answers nonsense.
    QLocalServer other;
    QLocalServer::removeServer(m_box.Path("zorv.sock"));
    ASSERT_TRUE(other.listen(m_box.Path("zorv.sock")));
    QObject::connect(&other, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = other.nextPendingConnection();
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
