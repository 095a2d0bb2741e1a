#pragma once
// A clock that tests move by hand; sleeping on it advances it at once.
#include "lib/clock.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace zorv::test {

class TestClock : public IClock {
public:
    TestClock() { SetClock(this); }
    ~TestClock() override { SetClock(nullptr); }

    int64_t NowMs() override { return m_nowMs.load(); }
    // Advances the clock by the sleep and yields, so that other threads can run.
    void SleepMs(int ms) override;
    QDateTime CurrentDateTime() override;

    void Advance(int64_t ms) { m_nowMs += ms; }
    // Off: sleeping threads wait a moment of real time and the clock moves
    // only by Advance, so nothing timed can end behind the test's back.
    void SetSleepAdvances(bool on) { m_bSleepAdvances = on; }
    void SetDateTime(const QDateTime& dt);

private:
    std::atomic<int64_t> m_nowMs{1000000};
    std::atomic<bool> m_bSleepAdvances{true};
    std::mutex m_mutex;
    QDateTime m_base = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0));
    int64_t m_baseMs = 1000000;
};

// A clock that the test moves in steps while the reading threads sleep on
// it: another thread's sleep ends only once a step has passed its deadline,
// and a step returns when every reading thread sleeps again. So each step
// hands the device the reports of its milliseconds, and they are taken
// before the test goes on. The test's own thread sleeps by moving the clock,
// and then lets the threads it woke sleep again before it goes on, so that a
// loop of its sleeps (as a stop that awaits the reading threads) cannot run
// the clock away from them.
class LockstepClock : public IClock {
public:
    LockstepClock();
    ~LockstepClock() override;

    int64_t NowMs() override { return m_nowMs.load(); }
    QDateTime CurrentDateTime() override { return m_base.addMSecs(m_nowMs.load() - kBaseMs); }
    void SleepMs(int ms) override;

    // Moves the clock on by ms, then waits (at most a second of real time)
    // until nThreads() threads sleep with their deadlines ahead.
    void Step(int ms, const std::function<int()>& nThreads);

private:
    static constexpr int64_t kBaseMs = 1000000;
    const std::thread::id m_driver;
    std::atomic<int64_t> m_nowMs{kBaseMs};
    const QDateTime m_base = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0));
    std::mutex m_mx;
    std::condition_variable m_cv;
    std::multiset<int64_t> m_deadlines;
    // Threads whose sleep the clock ended and that have not slept again.
    std::set<std::thread::id> m_woken;
    bool m_bReleased = false;
};

} // namespace zorv::test
