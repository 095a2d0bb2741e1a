// Arbitrary bytes as a batch of input reports of a one-channel or the
// two-channel device, then every reading of the status table in that mode:
// nothing may be read or written out of bounds. Byte 0 chooses the device:
// bit 0 the two-channel device, bits 1-2 the channel of a one-channel device.
#include "instrument/measurementengine.h"
#include "tests/support/enginetestaccess.h"

#include <cstddef>
#include <cstdint>

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* engine = new CMeasurementEngine;
    if (size < 1)
        return 0;
    const bool two = data[0] & 1;
    const int c = two ? 0 : (data[0] >> 1) & 3;
    StoreChannelField(CEngineTestAccess::Channel(*engine, 0).nProductId, two ? TWO_CHANNEL_PRODUCT_ID : 0);
    engine->ProcessInputReports(c, two, data + 1, static_cast<int>(size - 1));

    volatile long sink = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        int major = 0, minor = 0;
        engine->GetFirmwareVersion(ch, &major, &minor);
        sink = sink + engine->GetModel(ch) + engine->GetSerialNumber(ch) + engine->GetDefaultCounterCoef(ch) +
               static_cast<long>(engine->GetZaThreshold(ch) * 16) + major + minor + engine->GetButton(ch) +
               engine->GetTemperatureSetPoint(ch) + engine->IsTemperatureOn(ch) + engine->GetTemperature(ch) +
               engine->IsTemperatureSettling(ch) + engine->IsTemperatureOutOfRange(ch) +
               engine->GetStirringSpeed(ch) + engine->IsStirrerOn(ch) + engine->GetStatus(ch)[255];
        const int n = engine->GetPointCount(ch);
        if (n > 0)
            sink = sink + static_cast<long>(engine->GetMeanRadius(ch, n - 1) > engine->GetMeanRadiusMax(ch));
    }
    return 0;
}
