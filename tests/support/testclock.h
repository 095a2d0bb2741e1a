#pragma once
// A clock that tests move by hand; sleeping on it advances it at once.
#include "lib/clock.h"

#include <atomic>
#include <mutex>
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

} // namespace zorv::test
