#pragma once
// An engine of its own on the simulated instrument and the test clock: the
// fixture of the tests that run the instrument road.
#include "instrument/measurementengine.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"

#include <memory>

namespace zorv::test {

struct SimRig {
    TestClock clock;
    SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
};

} // namespace zorv::test
