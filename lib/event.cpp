/*
 * Implements Event with a flag guarded by a mutex and a condition variable. Set wakes every waiter
 * for manual reset and one waiter for automatic reset.
 */
#include "lib/event.h"

#include <chrono>

namespace zorv {

Event::Event(bool manualReset, bool initialState)
    : m_bManualReset(manualReset), m_bSignalled(initialState)
{
}

void Event::Set()
{
    {
        // The flag changes under the lock, but waiters are notified after the lock is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    if (m_bManualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = false;
}

bool Event::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_bSignalled; };
    if (timeoutMs < 0)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    // The released waiter clears an auto-reset event while still holding the lock, so each Set
    // lets only one wait through.
    if (!m_bManualReset)
        m_bSignalled = false;
    return true;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bSignalled;
}

} // namespace zorv
