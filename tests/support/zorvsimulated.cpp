// zorv-simulated: the program itself on the simulated instrument, for trying
// it without hardware and for black-box tests. The script (--sim-script=FILE
// or ZORV_SIM_SCRIPT) says what is attached and what it does; the event log
// (--sim-log=FILE or ZORV_SIM_LOG, "-" for the standard error stream) gets one
// line per event. SIGTERM and SIGINT close the main window. See README.md.
#include "app/mainframe.h"
#include "app/runapplication.h"
#include "app/singleinstance.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "tests/support/simeventlog.h"
#include "tests/support/siminstrument.h"
#include "tests/support/simplayer.h"
#include "tests/support/simscript.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::test;

namespace {

// Every 20 ms the driver ticks the player, compares channel states and checks the document.
constexpr int kPollMs = 20;

// The signal handler writes to the second descriptor. The first is watched on the Qt event loop,
// so the close happens outside the handler. If pipe2 fails, both stay -1 and no handler is
// installed.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    // The write result is ignored. If the nonblocking pipe is full, the bytes already in it will
    // still wake the notifier.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

QString Quoted(const QString& s)
{
    // Backslashes are escaped first, so the backslashes added for quotes are not doubled: a"b\c
    // becomes "a\"b\\c".
    QString q = s;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    q.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Watches the program from outside: its windows, the engine's channel states,
// the document's records; plays the script's timed events; closes the main
// window on a signal.
class SimulationDriver : public QObject {
public:
    SimulationDriver(SimInstrument& sim, SimScriptPlayer& player, SimEventLog& log)
        : m_sim(sim), m_player(player), m_log(log)
    {
        // An application-wide filter sees the show, hide and close events of every widget.
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start(kPollMs);
        // Neither end blocks, so the handler's write and the drain loop never stall. The
        // descriptors are not inherited by child processes.
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_pSignals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
            connect(m_pSignals, &QSocketNotifier::activated, this, [this] { OnCloseRequest(); });
            struct sigaction sa = {};
            sa.sa_handler = OnSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            sigaction(SIGTERM, &sa, nullptr);
            sigaction(SIGINT, &sa, nullptr);
        }
    }

    ~SimulationDriver() override
    {
        // The default handlers come back before the pipe closes, so a late signal cannot write to
        // a closed or reused descriptor.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        for (int& fd : g_signalPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::Hide || t == QEvent::Close) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            // Only top-level windows and dialogs are logged; popups and tool tips are skipped.
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) {
                const char* what = t == QEvent::Show ? "window-opened" : t == QEvent::Hide ? "window-hidden" : "window-closed";
                m_log.Write(QStringLiteral("%1 class=%2 title=%3")
                                .arg(QLatin1String(what), QLatin1String(w->metaObject()->className()),
                                     Quoted(w->windowTitle())));
            }
        }
        // The event always continues on its way, so the program behaves as it would without the
        // filter.
        return QObject::eventFilter(o, e);
    }

private:
    void Poll()
    {
        m_player.Tick();
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const int s = g_engine.GetState(ch);
            // The first poll only records the states; later polls log each change with both
            // values.
            if (m_bStatesKnown && s != m_nState[ch])
                m_log.Write(QStringLiteral("state channel=%1 from=%2 to=%3").arg(ch + 1).arg(m_nState[ch]).arg(s));
            m_nState[ch] = s;
        }
        m_bStatesKnown = true;
        PollDocument();
    }

    void PollDocument()
    {
        CZorvApp* pApp = AfxGetApp();
        CZorvDoc* pDoc = pApp ? pApp->GetDocument() : nullptr;
        if (!pDoc)
            return;
        // Never wait for a saver: its record shows at the next poll.
        std::unique_lock<std::recursive_mutex> lock(g_csRecords, std::try_to_lock);
        // If a save holds the lock, this poll is skipped.
        if (!lock.owns_lock())
            return;
        const int n = static_cast<int>(pDoc->GetRecords()->m_arrListData.size());
        const QString path = pDoc->GetPathName();
        // The lock is released before logging, so a slow log write does not hold up the record
        // savers.
        lock.unlock();
        // A new path, including a first open or a save under another name, logs the whole count.
        // No per-record lines are written for that poll.
        if (path != m_strPath) {
            m_log.Write(QStringLiteral("document records=%1 path=%2").arg(n).arg(Quoted(path)));
        } else {
            // Going from 3 to 5 records under the same path logs records=4, then records=5.
            for (int k = m_nRecords + 1; k <= n; ++k)
                m_log.Write(QStringLiteral("record-appended records=%1 path=%2").arg(k).arg(Quoted(path)));
            if (n < m_nRecords)
                m_log.Write(QStringLiteral("records-removed records=%1 path=%2").arg(n).arg(Quoted(path)));
        }
        m_strPath = path;
        m_nRecords = n;
    }

    void OnCloseRequest()
    {
        char buf[16];
        // The pipe is drained, so signals that arrive close together lead to one close.
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        m_log.Write(QStringLiteral("close-requested"));
        CZorvApp* pApp = AfxGetApp();
        // Closing the main window lets the program's own close handling run. Without a main
        // window, the event loop is ended directly.
        if (pApp && pApp->GetMainWnd())
            pApp->GetMainWnd()->close();
        else
            QCoreApplication::quit();
    }

    SimInstrument& m_sim;
    SimScriptPlayer& m_player;
    SimEventLog& m_log;
    QTimer m_poll;
    QSocketNotifier* m_pSignals = nullptr;
    int m_nState[CHANNEL_COUNT] = {};
    bool m_bStatesKnown = false;
    QString m_strPath;
    int m_nRecords = 0;
};

// The value of --name=VALUE, taken out of the arguments the program sees.
bool TakeOption(const char* arg, const char* name, QString& value)
{
    const size_t n = std::strlen(name);
    // The option must be followed by '=': "--sim-scripts=x" and a bare "--sim-script" are not
    // taken.
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    value = QString::fromLocal8Bit(arg + n + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The environment gives the defaults. A command-line option, read afterwards, overrides them.
    QString scriptPath = qEnvironmentVariable("ZORV_SIM_SCRIPT");
    QString logPath = qEnvironmentVariable("ZORV_SIM_LOG");
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        if (i == 0 || (!TakeOption(argv[i], "--sim-script", scriptPath) && !TakeOption(argv[i], "--sim-log", logPath)))
            args.push_back(argv[i]);
    // The list is null-terminated like argv. The count passed on below leaves the terminator out.
    args.push_back(nullptr);

    SimScript script;
    QString error;
    const bool bLoaded = scriptPath.isEmpty() ? ParseSimScript(DefaultSimScript(), script, &error)
                                              : LoadSimScript(scriptPath, script, &error);
    if (!bLoaded) {
        std::fprintf(stderr, "zorv-simulated: %s\n", error.toLocal8Bit().constData());
        // A script that cannot be loaded and a log that cannot be opened both end the run with 2,
        // before any window exists.
        return 2;
    }
    SimEventLog log;
    if (!log.Open(logPath)) {
        std::fprintf(stderr, "zorv-simulated: the event log %s cannot be written\n", logPath.toLocal8Bit().constData());
        return 2;
    }

    SimInstrument sim;
    // The simulated instrument writes its own events into the same log.
    sim.SetEventSink([&log](const QString& line) { log.Write(line); });
    // Plugging and unplugging reach the program as the system's device
    // notifications would.
    SimScriptPlayer player(sim, script, [](const QString& path, bool bArrival) {
        CZorvApp* pApp = AfxGetApp();
        if (pApp && pApp->GetMainWnd())
            pApp->GetMainWnd()->OnDeviceChange(bArrival ? DEVICE_ARRIVAL : DEVICE_REMOVE_COMPLETE, path);
    });
    log.Write(QStringLiteral("simulation-started script=%1 devices=%2")
                  .arg(scriptPath.isEmpty() ? QStringLiteral("(default)") : scriptPath)
                  .arg(script.devices.size()));
    // The devices are plugged in before the application starts, so its first enumeration finds
    // them.
    player.Start();

    // The driver is made only once the application object exists, and it is handed back to
    // RunApplication.
    const int nResult = RunApplication(static_cast<int>(args.size()) - 1, args.data(), sim, [&](CZorvApp& app) {
        auto pDriver = std::make_unique<SimulationDriver>(sim, player, log);
        // Logged as it arrives, before the program takes it up.
        QObject::connect(app.GetInstance(), &CSingleInstance::openRequested, pDriver.get(), [&log](const QString& path) {
            log.Write(QStringLiteral("document-handed-over path=%1").arg(Quoted(path)));
        });
        return pDriver;
    });
    log.Write(QStringLiteral("simulation-ended exit=%1").arg(nResult));
    // After this line, no instrument event reaches the log past the simulation-ended line.
    sim.SetEventSink(nullptr);
    return nResult;
}
