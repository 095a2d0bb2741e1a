/*
 * Implements two clocks for tests. Each registers itself with SetClock when constructed and clears
 * it when destroyed. TestClock keeps an atomic millisecond counter that sleeps may advance, plus a
 * date base that SetDateTime moves. LockstepClock ties the thread that built it, the driver, to
 * the other sleeping threads through one mutex and condition variable. Other threads record
 * deadlines and wait for the clock to reach them. The driver moves time through Step or its own
 * sleeps, then waits until the threads it woke sleep again.
 */
#include "tests/support/testclock.h"

#include <algorithm>
#include <chrono>

namespace zorv::test {

void TestClock::SleepMs(int ms)
{
    if (ms > 0 && m_bSleepAdvances)
        m_nowMs += ms;
    // The short real sleep runs even when the clock does not move, so waiting threads still get to
    // run.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

QDateTime TestClock::CurrentDateTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // If the date is set when the counter reads 1005000, a reading at 1007000 gives that date plus
    // 2 s.
    return m_base.addMSecs(m_nowMs.load() - m_baseMs);
}

void TestClock::SetDateTime(const QDateTime& dt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_base = dt;
    m_baseMs = m_nowMs.load();
}

LockstepClock::LockstepClock() : m_driver(std::this_thread::get_id()) { SetClock(this); }

LockstepClock::~LockstepClock()
{
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_bReleased = true;
    }
    m_cv.notify_all();
    SetClock(nullptr);
}

void LockstepClock::SleepMs(int ms)
{
    std::unique_lock<std::mutex> lock(m_mx);
    if (std::this_thread::get_id() == m_driver) {
        m_nowMs += std::max(ms, 0);
        m_cv.notify_all();
        // A woken thread that ends, or waits on something else, does not
        // sleep again: it is waited for a moment of real time only.
        const bool bCaughtUp = m_cv.wait_for(lock, std::chrono::milliseconds(50), [&] {
            return m_bReleased ||
                   (m_woken.empty() && (m_deadlines.empty() || *m_deadlines.begin() > m_nowMs.load()));
        });
        if (!bCaughtUp)
            m_woken.clear();
        return;
    }
    const std::thread::id self = std::this_thread::get_id();
    if (m_woken.erase(self) > 0)
        m_cv.notify_all();
    // The sleep is at least 1 ms, so SleepMs(0) waits for the next step instead of spinning.
    const int64_t until = m_nowMs.load() + std::max(ms, 1);
    const auto it = m_deadlines.insert(until);
    m_cv.wait(lock, [&] { return m_nowMs.load() >= until || m_bReleased; });
    // Erasing by iterator removes only this thread's entry, even when other threads share the same
    // deadline.
    m_deadlines.erase(it);
    if (!m_bReleased)
        m_woken.insert(self);
}

void LockstepClock::Step(int ms, const std::function<int()>& nThreads)
{
    {
        std::lock_guard<std::mutex> lock(m_mx);
        m_nowMs += ms;
    }
    m_cv.notify_all();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        {
            std::lock_guard<std::mutex> lock(m_mx);
            // nThreads() is called with m_mx held. The step ends when enough threads sleep and
            // none of their deadlines has come due.
            if (static_cast<int>(m_deadlines.size()) >= nThreads() &&
                (m_deadlines.empty() || *m_deadlines.begin() > m_nowMs.load()))
                return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

} // namespace zorv::test
