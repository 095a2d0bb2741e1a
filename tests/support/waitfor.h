#pragma once
// Polls in real time until done() holds, for at most about ten seconds. The
// reading threads run on the test clock, so instrument seconds pass in milliseconds.
#include <chrono>
#include <functional>
#include <thread>

namespace zorv::test {

inline bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace zorv::test
