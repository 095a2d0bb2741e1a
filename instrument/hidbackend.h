#pragma once
// The platform's HID access behind one interface, so that the simulated
// instrument of the tests can take the place of the system's devices.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace zorv {

struct HidDeviceEntry {
    QString path;
    int vendorId = 0;
    int productId = 0;
    int releaseNumber = 0; // the device's HID version number
    QString serialNumber;
};

// One open device. Each handle is used by one thread at a time.
class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Takes one waiting input report into buf with its report id first (0 when
    // the device numbers no reports). Returns its length (at most size), 0 when
    // no report is waiting, -1 once the device is gone (and from then on).
    virtual int Read(uint8_t* buf, int size) = 0;
    // Writes one output report, report id in byte 0, waiting at most timeoutMs
    // of Clock(). Returns the bytes written, or -1 on failure or time-out.
    virtual int Write(const uint8_t* data, int size, int timeoutMs) = 0;
    // Input reports dropped because the queue of waiting reports was full.
    virtual int64_t LostReports() const { return 0; }
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // The HID interfaces present that this process may open, in the system's
    // order, each path once.
    virtual std::vector<HidDeviceEntry> Enumerate() = 0;
    // Null when the path does not open.
    virtual std::unique_ptr<HidHandle> Open(const QString& path) = 0;
};

// The backend in use: the system's (hidapi) unless another was set.
HidBackend& GetHidBackend();
// The system's backend (hidapi), whichever is in use.
HidBackend& GetSystemHidBackend();
// Sets the backend in use (null restores the system's). Not owned.
void SetHidBackend(HidBackend* backend);

} // namespace zorv
