#pragma once
// What a channel-1 procedure's worker thread needs around its steps: the
// thread itself, joined on the user-interface thread as soon as it is done,
// with the claim on the channel held until then; a step run on the
// user-interface thread while the worker waits; and the sound of the
// information icon, counted.
#include "channels/channeloccupancy.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace zorv {

class CUiThreadCall;

// From a worker thread: runs fn on the user-interface thread and waits for
// it. False, without running it, once the program has begun to end.
bool RunOnUiThread(CUiThreadCall& call, std::function<void()> fn);

// The sound of the information icon. User-interface thread.
void InformationBeep();
// How many were given since the start, sounded or not.
int InformationBeepCount();

// One worker thread at a time. Made on the user-interface thread.
class CWorkerThread {
public:
    CWorkerThread();
    // Waits for a worker still running.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs fn on a thread of its own, holding the claim until that thread
    // has been joined, which the user-interface thread does as soon as fn
    // returns. False, the claim given back, while a worker is running.
    bool Start(CChannelClaim claim, std::function<void()> fn);
    // Waits for the worker and gives its claim back; nothing without one.
    // User-interface thread.
    void Join();
    // From the start until the join.
    bool IsRunning() const { return m_bRunning.load(); }

private:
    std::thread m_thread;
    CChannelClaim m_claim;
    std::atomic<bool> m_bRunning{false};
    uint64_t m_nGeneration = 0; // of the run started last
    // Where the worker's end is posted; goes with this object.
    std::unique_ptr<QObject> m_pContext;
};

} // namespace zorv
