// The simulated program as a black box: it starts offscreen in a home of its
// own, finds the simulated instrument, and ends cleanly when asked to close;
// a bad script keeps it from starting. It is waited on through its event log.
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#ifndef ZORV_SIMULATED_PROGRAM
#define ZORV_SIMULATED_PROGRAM ""
#endif

namespace {

constexpr int kDeadlineMs = 60000;

// Null when the program can be started here.
const char* WhyTheProgramCannotRun()
{
    if (!*ZORV_SIMULATED_PROGRAM)
        return "the program is not built";
    // QProcess starts it with a clone that ThreadSanitizer's runtime cannot
    // follow: the runtime stops on its own check before the program runs.
    if (zorv::test::kThreadSanitizer)
        return "ThreadSanitizer cannot follow QProcess starting a program";
    return nullptr;
}

struct SimulatedProgram {
    QTemporaryDir home;
    QProcess process;

    QString Path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }

    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString Log() const
    {
        QFile f(Path("events.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void Start(const QStringList& args)
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(".config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path(".local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(".cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORV_SIM_SCRIPT"), Path("short.zsim"));
        env.insert(QStringLiteral("ZORV_SIM_LOG"), Path("events.log"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(QString::fromUtf8(ZORV_SIMULATED_PROGRAM), args);
        ASSERT_TRUE(process.waitForStarted(kDeadlineMs));
    }

    // Polls the log until it holds the text, the program ends or the deadline passes.
    bool WaitForLog(const QString& text)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kDeadlineMs) {
            if (Log().contains(text))
                return true;
            if (process.waitForFinished(50))
                return Log().contains(text);
        }
        return false;
    }

    ~SimulatedProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kDeadlineMs);
        }
    }
};

// A document file with no records.
const QByteArray kEmptyDocument("zorv\0\0\0\0\0\0\0\0\0\0\0\0", 16);

} // namespace

TEST(SimulatedProgram, FindsTheInstrumentAndEndsCleanlyWhenClosed)
{
    if (const char* why = WhyTheProgramCannotRun())
        GTEST_SKIP() << why;
    SimulatedProgram p;
    p.Write("short.zsim", "device one-channel 1\nmodel 230\nserial 2718\nfirmware 3.4\n");
    // The document to work in is named on the command line.
    p.Write("doc.qzv", kEmptyDocument);
    p.Start({p.Path("doc.qzv")});
    // The program's supervision opens the device, takes the instrument up once
    // its serial number is known (the stored stirring speed goes out) and says
    // that the channel is not calibrated with water.
    ASSERT_TRUE(p.WaitForLog(QStringLiteral(" device-opened channel=1 "))) << p.Log().toStdString();
    ASSERT_TRUE(p.WaitForLog(QStringLiteral(" command channel=1 bytes=0,0,8,0 "))) << p.Log().toStdString();
    ASSERT_TRUE(p.WaitForLog(QStringLiteral(" window-opened class=QMessageBox "))) << p.Log().toStdString();
    EXPECT_TRUE(p.Log().contains(QStringLiteral(" window-opened class=zorv::CMainFrame ")));

    p.process.terminate(); // SIGTERM closes the main window, the message still up
    ASSERT_TRUE(p.WaitForLog(QStringLiteral(" simulation-ended exit=0"))) << p.Log().toStdString();
    ASSERT_TRUE(p.process.state() == QProcess::NotRunning || p.process.waitForFinished(kDeadlineMs));
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 0);
    const QString log = p.Log();
    EXPECT_TRUE(log.contains(QStringLiteral(" close-requested"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" window-closed class=zorv::CMainFrame ")));
    EXPECT_TRUE(log.contains(QStringLiteral(" device-closed channel=1 "))); // the reading thread ended first
    EXPECT_EQ(log.count(QStringLiteral(" device-opened ")), 1) << log.toStdString();
}

TEST(SimulatedProgram, ADocumentThatIsNotThereIsSaidAloneWithTheInstrumentAttached)
{
    if (const char* why = WhyTheProgramCannotRun())
        GTEST_SKIP() << why;
    SimulatedProgram p;
    p.Write("short.zsim", "device one-channel 1\n");
    p.Start({p.Path("gone.qzv")});
    ASSERT_TRUE(p.WaitForLog(QStringLiteral(" window-opened class=QMessageBox "))) << p.Log().toStdString();
    // Long enough for the supervision to have found the uncalibrated channel,
    // were it running behind the message.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && p.process.state() != QProcess::NotRunning)
        p.process.waitForFinished(100);
    const QString log = p.Log();
    EXPECT_EQ(log.count(QStringLiteral(" window-opened ")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral(" device-opened "))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(p.Path("gone.qzv")));
}

TEST(SimulatedProgram, BadScriptKeepsItFromStarting)
{
    if (const char* why = WhyTheProgramCannotRun())
        GTEST_SKIP() << why;
    SimulatedProgram p;
    p.Write("short.zsim", "device one-channel 1\n\nlight 1 0 bright 20\n");
    p.Start({});
    ASSERT_TRUE(p.process.waitForFinished(kDeadlineMs));
    EXPECT_EQ(p.process.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.process.readAllStandardError());
    EXPECT_TRUE(err.contains(p.Path("short.zsim") + QStringLiteral(", line 3 (\"light 1 0 bright 20\"): the level")))
        << err.toStdString();
    EXPECT_TRUE(p.Log().isEmpty()); // no window, no device, nothing logged
}
