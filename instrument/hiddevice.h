#pragma once
// One open instrument device: a stream of 65-byte input reports read without
// blocking, output reports that wait at most 1000 ms, and disconnect detection.
#include "instrument/hidbackend.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zorv {

constexpr int HID_REPORT_LENGTH = 64;                   // data bytes of a report
constexpr int HID_REPORT_SIZE = HID_REPORT_LENGTH + 1; // with the report id
constexpr int HID_WRITE_TIMEOUT_MS = 1000;

class CHidDevice {
public:
    CHidDevice();
    ~CHidDevice();
    CHidDevice(const CHidDevice&) = delete;
    CHidDevice& operator=(const CHidDevice&) = delete;

    // Opens the device with room for nBuffers input reports; true when connected.
    bool Open(const QString& strPath, int nBuffers);
    void Close();
    // Clears the input buffer and lets the next poll take the waiting reports.
    void StartRead();
    // Bytes of the completed read (whole reports of 65 bytes), 0 while none has
    // arrived or once the device is gone.
    int PollRead();
    // Writes the 4 command bytes as one 65-byte output report; failures are dropped.
    void WriteReport(const uint8_t* pCommand);

    bool IsConnected() const { return m_bConnected; }
    const uint8_t* GetInputBuffer() const { return m_pInputBuffer.get(); }
    int GetBufferCount() const { return m_nBuffers; }
    QString GetPath() const { return m_strPath; }
    // Input reports lost since the open because the device delivered faster than
    // it was polled, as of the last poll; safe from any thread.
    int64_t GetLostReports() const { return m_nLost.load(); }

private:
    QString m_strPath;
    std::unique_ptr<HidHandle> m_hRead;
    std::unique_ptr<HidHandle> m_hWrite;
    bool m_bReadPending = false;
    int m_nLastRead = 0;
    int m_nReportLength = HID_REPORT_LENGTH;
    std::unique_ptr<uint8_t[]> m_pInputBuffer;
    int m_nBuffers = 0;
    std::atomic<bool> m_bConnected{false};
    std::atomic<int64_t> m_nLost{0};
    mutable std::mutex m_csWrite; // the write handle against its replacement
};

struct CHidDeviceInfo {
    int nVendorId = 0;
    int nProductId = 0;
    int nVersion = 0;
    QString strPath;
    QString strSerial;
};

// Appends one element per HID interface present that opens, in the system's order.
void EnumerateHidDevices(std::vector<CHidDeviceInfo>& out);

// Writes the dated line (date and time, the text, the path) of the device I/O;
// to the standard error stream unless a test set a sink of its own.
void WriteHidLogLine(const char* text, const QString& strPath);
void SetHidLogSink(std::function<void(const QString& line)> sink);

} // namespace zorv
