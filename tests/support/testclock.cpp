#include "tests/support/testclock.h"

namespace zorv::test {

void TestClock::SleepMs(int ms)
{
    if (ms > 0 && m_bSleepAdvances)
        m_nowMs += ms;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

QDateTime TestClock::CurrentDateTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_base.addMSecs(m_nowMs.load() - m_baseMs);
}

void TestClock::SetDateTime(const QDateTime& dt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_base = dt;
    m_baseMs = m_nowMs.load();
}

} // namespace zorv::test
