#pragma once
// A fresh folder per test for the profile, the instance names and the
// document files; answers for the file dialogs.
#include "lib/filedialogs.h"
#include "records/registry.h"
#include "tests/support/testprompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

namespace zorv::test {

class FixedFileDialogs : public IFileDialogs {
public:
    FixedFileDialogs() { SetFileDialogs(this); }
    ~FixedFileDialogs() override { SetFileDialogs(nullptr); }
    bool GetOpenFileName(const FileDialogRequest&, QString& path) override
    {
        path = m_strPath;
        return !path.isEmpty();
    }
    bool GetSaveFileName(const FileDialogRequest&, QString& path) override
    {
        path = m_strPath;
        return !path.isEmpty();
    }
    QString m_strPath;
};

class AppSandbox {
public:
    AppSandbox()
    {
        Registry::SetBaseFolder(m_dir.filePath(QStringLiteral("registry")));
        // Should the first-second Open run, it opens a file in here.
        m_dialogs.m_strPath = Path(QStringLiteral("opened.qzv"));
    }
    ~AppSandbox() { Registry::SetBaseFolder(QString()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
    FixedFileDialogs m_dialogs;
};

// Runs work on a thread of its own while this thread's events are handled,
// as a second copy of the program does in its own process.
inline void RunBesideEventLoop(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t.join();
    QCoreApplication::processEvents();
}

// Handles this thread's events until done() holds, for at most ten seconds.
inline bool WaitForEvents(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace zorv::test
