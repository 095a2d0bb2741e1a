#pragma once
// A waitable event with manual or automatic reset, like the platform's event objects.
#include <condition_variable>
#include <mutex>

namespace zorv {

constexpr int INFINITE_WAIT = -1;

class Event {
public:
    explicit Event(bool manualReset = false, bool initialState = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within the time-out (ms, or INFINITE_WAIT).
    // An auto-reset event is cleared by the wait that it releases.
    bool Wait(int timeoutMs = INFINITE_WAIT);
    bool IsSet() const;
    bool IsManualReset() const { return m_bManualReset; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_bManualReset;
    bool m_bSignalled;
};

} // namespace zorv
