/*
 * Supplies the clock that Clock() returns. That is a clock set by SetClock and held in an atomic
 * pointer, or otherwise one steady-clock system clock created on first use.
 */
#include "lib/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace zorv {
namespace {

class SystemClock final : public IClock {
public:
    int64_t NowMs() override
    {
        using namespace std::chrono;
        // Steady milliseconds, so changes to the system time do not move timers.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override
    {
        // Zero or negative durations return at once.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    QDateTime CurrentDateTime() override { return QDateTime::currentDateTime(); }
};

// Never destroyed: the engine's static destructor still waits on the clock at exit.
IClock* SystemClockInstance()
{
    static IClock* const clock = new SystemClock;
    return clock;
}

std::atomic<IClock*> g_clock{nullptr};

} // namespace

IClock& Clock()
{
    IClock* c = g_clock.load();
    return c ? *c : *SystemClockInstance();
}

void SetClock(IClock* clock) { g_clock = clock; }

} // namespace zorv
