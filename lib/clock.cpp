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
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    QDateTime CurrentDateTime() override { return QDateTime::currentDateTime(); }
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

} // namespace

IClock& Clock() { return *g_clock.load(); }

void SetClock(IClock* clock) { g_clock = clock ? clock : &g_systemClock; }

} // namespace zorv
