/*
 * Wraps one instrument device in two handles from the backend in use: one for reading, owned by
 * the reading thread, and one for writing, which any thread may use through WriteReport and so is
 * used and replaced only under a mutex. Open, then StartRead and repeated PollRead calls move the
 * waiting input reports into fixed 65-byte slots, and Close ends it all. Device events go as dated
 * lines to a shared sink, or to standard error when none is set.
 */
#include "instrument/hiddevice.h"

#include "lib/clock.h"

#include <QLocale>

#include <cstdio>
#include <cstring>

namespace zorv {
namespace {

struct LogState {
    std::mutex mx;
    std::function<void(const QString&)> sink;
};

// Never destroyed: reading threads may still log while static objects go away.
LogState& Log()
{
    static LogState* p = new LogState;
    return *p;
}

} // namespace

void SetHidLogSink(std::function<void(const QString& line)> sink)
{
    // Under the log mutex, so a line being written never meets a sink half replaced.
    std::lock_guard<std::mutex> lock(Log().mx);
    Log().sink = std::move(sink);
}

void WriteHidLogLine(const char* text, const QString& strPath)
{
    // The line is built before the lock is taken; only the hand-off is serialized, so lines from
    // several reading threads never interleave.
    const QString line = QLocale::system().toString(Clock().CurrentDateTime(), QLocale::ShortFormat) +
                         QString::fromLatin1(text) + strPath;
    LogState& log = Log();
    std::lock_guard<std::mutex> lock(log.mx);
    if (log.sink) {
        log.sink(line);
    } else {
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
}

CHidDevice::CHidDevice() = default;

CHidDevice::~CHidDevice() { Close(); }

bool CHidDevice::Open(const QString& strPath, int nBuffers)
{
    Close();
    if (strPath.isEmpty())
        return false;
    m_strPath = strPath;
    m_nReportLength = HID_REPORT_LENGTH;
    // A count of 0 or less still gives one slot; 256 gives 256 × 65 = 16640 zeroed bytes.
    m_nBuffers = nBuffers > 0 ? nBuffers : 1;
    m_pInputBuffer.reset(new uint8_t[static_cast<size_t>(m_nBuffers) * HID_REPORT_SIZE]());
    m_bReadPending = false;
    m_nLastRead = 0;
    m_nLost = 0;

    HidBackend& backend = GetHidBackend();
    {
        // Set under the write lock, since WriteReport may run on another thread at the same
        // moment.
        std::lock_guard<std::mutex> lock(m_csWrite);
        m_hWrite = backend.Open(strPath);
    }
    m_hRead = backend.Open(strPath);
    m_bConnected = m_hWrite && m_hRead;
    if (m_bConnected) {
        StartRead();
    } else {
        // All or nothing: a write handle without its read handle would let
        // commands reach a device that no thread reads.
        m_hRead.reset();
        std::lock_guard<std::mutex> lock(m_csWrite);
        m_hWrite.reset();
    }
    WriteHidLogLine(" Open device ", m_strPath);
    return m_bConnected;
}

void CHidDevice::Close()
{
    m_bConnected = false;
    bool bHadHandle = false;
    if (m_hRead) {
        // No lock: only the reading thread touches the read handle.
        m_hRead.reset();
        bHadHandle = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_csWrite);
        if (m_hWrite) {
            m_hWrite.reset();
            bHadHandle = true;
        }
    }
    m_pInputBuffer.reset();
    m_bReadPending = false;
    m_nLastRead = 0;
    // An object that never opened logs no close, so its destructor stays silent.
    if (bHadHandle)
        WriteHidLogLine(" Close device ", m_strPath);
}

void CHidDevice::StartRead()
{
    if (!m_hRead)
        return;
    // Every slot is zeroed, so a report shorter than 65 bytes leaves zeros after its end.
    std::memset(m_pInputBuffer.get(), 0, static_cast<size_t>(m_nBuffers) * HID_REPORT_SIZE);
    m_bReadPending = true;
    m_nLastRead = 0;
}

int CHidDevice::PollRead()
{
    if (!m_hRead)
        return 0;
    if (!m_bReadPending)
        return m_nLastRead; // the completed read, until the next one starts
    int nReports = 0;
    bool bGone = false;
    // Fills consecutive slots until no report waits, the device is gone or every slot is full; 3
    // waiting reports give 3 × 65 = 195 bytes.
    while (nReports < m_nBuffers) {
        uint8_t* slot = m_pInputBuffer.get() + static_cast<size_t>(nReports) * HID_REPORT_SIZE;
        const int r = m_hRead->Read(slot, HID_REPORT_SIZE);
        if (r > 0) {
            ++nReports;
        } else {
            bGone = r < 0;
            break;
        }
    }
    // Kept here: the read handle belongs to the reading thread alone.
    m_nLost = m_hRead->LostReports();
    if (nReports > 0) {
        // Reports that arrived before a disconnect are still delivered; the
        // next poll finds the device gone.
        m_bReadPending = false;
        m_nLastRead = nReports * HID_REPORT_SIZE;
        return m_nLastRead;
    }
    if (bGone) {
        // exchange lets only the first poll that finds the device gone write the line.
        if (m_bConnected.exchange(false))
            WriteHidLogLine(" Device disconnected ", m_strPath);
    }
    return 0;
}

void CHidDevice::WriteReport(const uint8_t* pCommand)
{
    std::lock_guard<std::mutex> lock(m_csWrite);
    if (!m_hWrite)
        return;
    // Report id 0 in byte 0, the command in bytes 1 to 4, zeros after; what Write returns is not
    // looked at.
    uint8_t report[HID_REPORT_SIZE] = {};
    std::memcpy(report + 1, pCommand, 4);
    m_hWrite->Write(report, HID_REPORT_SIZE, HID_WRITE_TIMEOUT_MS);
}

void EnumerateHidDevices(std::vector<CHidDeviceInfo>& out)
{
    // Appends to out without clearing it.
    for (const HidDeviceEntry& e : GetHidBackend().Enumerate()) {
        CHidDeviceInfo info;
        info.nVendorId = e.vendorId;
        info.nProductId = e.productId;
        info.nVersion = e.releaseNumber;
        info.strPath = e.path;
        // The two-channel device is not asked for a serial number.
        const bool bTwoChannel = e.vendorId == 0x049A && e.productId == 0x0220 && e.releaseNumber == 0;
        if (!bTwoChannel)
            info.strSerial = e.serialNumber;
        out.push_back(info);
    }
}

} // namespace zorv
