#pragma once
// The one source of time for the instrument's timers and waits, so that tests
// can run minutes of instrument time in seconds.
#include <QDateTime>
#include <cstdint>

namespace zorv {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds of a monotonic clock.
    virtual int64_t NowMs() = 0;
    // Sleeps the calling thread for that many milliseconds of this clock.
    virtual void SleepMs(int ms) = 0;
    // The local date and time, for record dates and calibration times.
    virtual QDateTime CurrentDateTime() = 0;
};

// The clock in use; the system clock unless a test set another.
IClock& Clock();
// Sets the clock in use (null restores the system clock). Not owned.
void SetClock(IClock* clock);

} // namespace zorv
