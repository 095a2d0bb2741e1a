// Arbitrary bytes as a batch of input reports of a one-channel or the
// two-channel device: nothing may be read or written out of bounds.
#include "instrument/measurementengine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* engine = new CMeasurementEngine;
    if (size < 1)
        return 0;
    const bool two = data[0] & 1;
    const int c = two ? 0 : (data[0] >> 1) & 3;
    engine->ProcessInputReports(c, two, data + 1, static_cast<int>(size - 1));
    engine->GetSerialNumber(c);
    engine->GetTemperature(c);
    return 0;
}
