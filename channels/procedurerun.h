#pragma once
// What the channel-1 procedures (the counter, the shape factor) share about
// running on a worker thread of their own:
// - CProcedureRun: the std::thread of one run, joined, never detached. It
//   holds the claim on the channel until it is joined, speaks the language
//   chosen at start-up, and runs on the user-interface thread what only that
//   thread may do (adding the record, the beep), waiting until it is done.
//   Boxes and waits go through the GUI bridge (channels/guibridge.h).
// - EndProcedureRuns: the program's end cancels the open dialogs, so that every
//   run takes its Cancel path, and joins the runs before the document goes.
// - MessageBeep: the system's beep, counted.
// - TakeChannelCurves, StampProcedureRecord: the parts of a new record that
//   come from the channel, the clock and the water calibration (the channel
//   window's records take them too).
#include "lib/prompt.h"
#include "session/channeloccupancy.h"

#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace zorv {

class CGuiBridge;
class CListDataItem;
class CMeasurementEngine;
class CSettingsStore;
class CZorvDoc;

constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;

// The procedures run on channel 1.
constexpr int kProcedureChannel = 0;

class CProcedureRun {
public:
    // On the user-interface thread, which the runs hand their steps to.
    CProcedureRun();
    // A run still going is cancelled as at the program's end, and joined.
    ~CProcedureRun();
    CProcedureRun(const CProcedureRun&) = delete;
    CProcedureRun& operator=(const CProcedureRun&) = delete;

    // User-interface thread. Starts body on a thread of its own, which keeps
    // the claim until the run is joined. False, and the claim is released,
    // when the claim is not held or an earlier run still goes. A run that ends
    // by itself is joined through the event loop.
    bool Start(CChannelClaim claim, std::function<void()> body);
    // Started and not joined yet.
    bool IsRunning() const;
    // User-interface thread: waits for the worker to end, meanwhile running
    // what it hands to this thread, then releases the claim. Whatever the
    // worker waits for besides must end first (EndProcedureRuns sees to it).
    void Join();

    // Worker thread: runs fn on the user-interface thread and returns once it
    // has run. On the user-interface thread itself it runs fn at once.
    void RunOnUiThread(const std::function<void()>& fn);
    // Worker thread: MessageBeep(type) on the user-interface thread.
    void Beep(unsigned type = 0);
    // Worker thread: on the user-interface thread, fnBefore (the procedure's
    // own list of results, what the view knows of the instrument), then the
    // record is added and appended (AddAndAppendRecord) with fnUnderLock.
    // No other thread touches the record list meanwhile. Returns
    // AddAndAppendRecord's answer.
    int CommitRecord(CZorvDoc& doc, CListDataItem&& item, const std::function<void(CListDataItem&)>& fnBefore,
                     const std::function<void()>& fnUnderLock);

    struct Shared;

private:
    void EndedByItself(uint64_t nGeneration);
    // Runs the worker's calls waiting for this thread.
    void DrainCalls();

    std::shared_ptr<Shared> m_p;
    std::thread m_thread;
    uint64_t m_nGeneration = 0;
    bool m_bInUiCall = false; // one of the worker's calls is running here
    QObject m_context; // the user-interface thread's end of the posted calls
};

// What a procedure's run works with; null pointers take the program's own.
struct ProcedureRunServices {
    CMeasurementEngine* pEngine = nullptr;
    CSettingsStore* pSettings = nullptr;
    CGuiBridge* pBridge = nullptr;
    // The instrument's model value and serial number as the view knows them;
    // called on the user-interface thread.
    std::function<int()> fnModel;
    std::function<int()> fnSerial;

    // The record's model and serial number from the two, 0 without them.
    // User-interface thread.
    void StampInstrument(CListDataItem& item) const;
};

// The boxes, waits and stirrer of one run on channel 1, on its worker
// thread. Without a bridge every box and wait is left unanswered.
class CProcedureSteps {
public:
    CProcedureSteps(const ProcedureRunServices& s, CProcedureRun& run, QString caption);

    CMeasurementEngine& Engine() { return m_engine; }
    CSettingsStore& Store() { return m_store; }
    bool HasBridge() const { return m_pBridge != nullptr; }

    int Box(const QString& text, unsigned type);
    // True when the wait ran its seconds.
    bool Wait(int nTextId, int nSeconds);
    // The dialog's result; cancelled without a bridge.
    int Dialog(std::function<QDialog*(QWidget*)> make, std::function<void(QDialog*, int)> onFinished = {});

    // Notes the speed to send back (RestorableStirringSpeed), then stirs at nRpm.
    void StartStirrer(int nRpm);
    // The noted speed back, the stirrer left as it is.
    void SpeedBack();
    // The noted speed back and the stirrer off.
    void Restore();
    void EndWithBeep();

private:
    CMeasurementEngine& m_engine;
    CSettingsStore& m_store;
    CGuiBridge* m_pBridge;
    CProcedureRun& m_run;
    const QString m_strCaption;
    int m_nPreviousRpm;
};

// The program ends (user-interface thread, before the document and the
// procedures' objects go): when a run still goes, the GUI bridge is closed,
// which cancels its open dialog and answers every later one as cancelled, and
// every run is joined.
void EndProcedureRuns();

// The system's beep for a message type (0, MB_ICONASTERISK). User-interface
// thread; every call is counted, sounded or not.
void MessageBeep(unsigned type);
int MessageBeepCount();

// Worker thread: the channel's three curves from point 0, at most nMaxPoints
// of them, with the engine's running extremes, copied under the channel lock.
void TakeChannelCurves(CMeasurementEngine& engine, int nChannel, int nMaxPoints, CListDataItem& item);
// The date text and record time of now (the clock), the channel's water
// calibration time, and the channel.
void StampProcedureRecord(CListDataItem& item, CSettingsStore& store, int nChannel);

// The rest of a procedure's record once its curves are in: stamped as
// above, the check levels of point 0, the water level stored now (a
// calibration since the start may have changed it), raw levels, no check
// point.
void FinishProcedureRecord(CListDataItem& item, CSettingsStore& store, int nChannel);

// The stirring speed, rpm, that a procedure or a von Willebrand window sends
// back when it is done: the one the instrument reports now, else the
// channel's stored speed, else the default (a speed of 0 would stop the
// stirrer, and before its first status the instrument reports 0).
int RestorableStirringSpeed(CMeasurementEngine& engine, CSettingsStore& store, int nChannel);

} // namespace zorv
