#pragma once
// The system's HID devices through hidapi on the hidraw driver.
#include "instrument/hidbackend.h"

namespace zorv {

class HidapiBackend final : public HidBackend {
public:
    HidapiBackend();
    std::vector<HidDeviceEntry> Enumerate() override;
    std::unique_ptr<HidHandle> Open(const QString& path) override;

    // Input reports waiting per open device; the driver itself keeps fewer.
    static constexpr int QUEUED_REPORTS = 256;
};

// True when the report descriptor declares report ids (then hidraw hands
// each report over with its id first). Exposed for the tests.
bool ReportDescriptorHasReportIds(const uint8_t* desc, int size);

} // namespace zorv
