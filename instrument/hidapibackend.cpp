#include "instrument/hidapibackend.h"

#include "lib/clock.h"

#include <hidapi/hidapi.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace zorv {

bool ReportDescriptorHasReportIds(const uint8_t* desc, int size)
{
    int i = 0;
    while (i < size) {
        const uint8_t prefix = desc[i];
        if (prefix == 0xFE) { // long item: size byte, tag byte, data
            if (i + 1 >= size)
                break;
            i += 3 + desc[i + 1];
            continue;
        }
        static const int kDataSize[4] = {0, 1, 2, 4};
        if ((prefix & 0xFC) == 0x84) // global item Report ID
            return true;
        i += 1 + kDataSize[prefix & 3];
    }
    return false;
}

namespace {

// The library keeps process-wide state (its last error text among it) that
// enumerating, opening and closing change without a lock of their own; the
// supervision enumerates while reading threads open and close their devices.
std::mutex& LibraryLock()
{
    static std::mutex* p = new std::mutex; // outlives every static device owner
    return *p;
}

constexpr int kReadSliceMs = 50; // how long the drain waits in the driver before it looks for a stop

// hidraw hands numbered reports over with their id, unnumbered ones without:
// the descriptor tells which, read from the device's sysfs node.
bool DeviceNumbersReports(const QString& path)
{
    QFile f(QStringLiteral("/sys/class/hidraw/") + QFileInfo(path).fileName() +
            QStringLiteral("/device/report_descriptor"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = f.readAll();
    return ReportDescriptorHasReportIds(reinterpret_cast<const uint8_t*>(d.constData()), static_cast<int>(d.size()));
}

// hidapi takes any path it is given and fails badly on files that are no
// hidraw node; only those are handed to it.
bool IsHidrawNode(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const QString subsystem = QFileInfo(QStringLiteral("/sys/dev/char/%1:%2/subsystem")
                                            .arg(major(st.st_rdev))
                                            .arg(minor(st.st_rdev)))
                                  .canonicalFilePath();
    return subsystem.endsWith(QStringLiteral("/hidraw"));
}

// One hidapi handle. Reads go through a drain thread that keeps the driver's
// short queue empty, writes through a writer thread that lets the caller give
// up after its time-out; a handle is only ever read or only ever written, so
// no two threads use one hidapi handle at once.
class HidapiHandle final : public HidHandle {
public:
    HidapiHandle(hid_device* dev, bool bNumbered) : m_dev(dev), m_bNumbered(bNumbered) {}

    ~HidapiHandle() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mx);
            m_bStop = true;
        }
        m_cv.notify_all();
        if (m_reader.joinable())
            m_reader.join();
        if (m_writer.joinable())
            m_writer.join();
        std::lock_guard<std::mutex> lib(LibraryLock());
        hid_close(m_dev);
    }

    int Read(uint8_t* buf, int size) override
    {
        std::lock_guard<std::mutex> lock(m_mx);
        if (!m_reader.joinable())
            m_reader = std::thread([this] { Drain(); });
        if (m_queue.empty())
            return m_bGone ? -1 : 0;
        const auto& r = m_queue.front();
        const int n = std::min(size, r.second);
        std::memcpy(buf, r.first.data(), static_cast<size_t>(n));
        m_queue.pop_front();
        return n;
    }

    int Write(const uint8_t* data, int size, int timeoutMs) override
    {
        auto job = std::make_shared<WriteJob>();
        job->data.assign(data, data + size);
        {
            std::lock_guard<std::mutex> lock(m_mx);
            if (m_bGone)
                return -1;
            if (!m_writer.joinable())
                m_writer = std::thread([this] { WriteLoop(); });
            m_jobs.push_back(job);
        }
        m_cv.notify_all();
        const int64_t t0 = Clock().NowMs();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mx);
                if (job->bDone)
                    return job->nResult;
                if (Clock().NowMs() - t0 >= timeoutMs) {
                    // Not yet taken: it never goes out. Taken: it ends on its own.
                    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
                        if (*it == job) {
                            m_jobs.erase(it);
                            break;
                        }
                    return -1;
                }
            }
            Clock().SleepMs(1);
        }
    }

    int64_t LostReports() const override
    {
        std::lock_guard<std::mutex> lock(m_mx);
        return m_nLost;
    }

private:
    struct WriteJob {
        std::vector<uint8_t> data;
        bool bDone = false;
        int nResult = -1;
    };

    void Drain()
    {
        std::array<uint8_t, 65> buf;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mx);
                if (m_bStop)
                    return;
            }
            buf.fill(0);
            // Unnumbered reports get report id 0 in front.
            const int off = m_bNumbered ? 0 : 1;
            const int r = hid_read_timeout(m_dev, buf.data() + off, buf.size() - off, kReadSliceMs);
            std::lock_guard<std::mutex> lock(m_mx);
            if (r < 0) {
                m_bGone = true;
                return;
            }
            if (r == 0)
                continue;
            if (static_cast<int>(m_queue.size()) >= HidapiBackend::QUEUED_REPORTS)
                ++m_nLost;
            else
                m_queue.emplace_back(buf, r + off);
        }
    }

    void WriteLoop()
    {
        std::unique_lock<std::mutex> lock(m_mx);
        for (;;) {
            m_cv.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop)
                return;
            auto job = m_jobs.front();
            m_jobs.pop_front();
            lock.unlock();
            const int r = hid_write(m_dev, job->data.data(), job->data.size());
            lock.lock();
            job->nResult = r;
            job->bDone = true;
        }
    }

    hid_device* const m_dev;
    const bool m_bNumbered;
    mutable std::mutex m_mx;
    std::condition_variable m_cv;
    bool m_bStop = false;
    bool m_bGone = false;
    int64_t m_nLost = 0;
    std::deque<std::pair<std::array<uint8_t, 65>, int>> m_queue;
    std::deque<std::shared_ptr<WriteJob>> m_jobs;
    std::thread m_reader;
    std::thread m_writer;
};

} // namespace

HidapiBackend::HidapiBackend()
{
    std::lock_guard<std::mutex> lib(LibraryLock());
    hid_init();
}

std::vector<HidDeviceEntry> HidapiBackend::Enumerate()
{
    std::vector<HidDeviceEntry> out;
    std::lock_guard<std::mutex> lib(LibraryLock());
    hid_device_info* list = hid_enumerate(0, 0);
    QSet<QString> seen;
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path)
            continue;
        const QString path = QString::fromLocal8Bit(d->path);
        // One entry per usage of the same interface: keep the path once.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // An interface that this user may not open is left out.
        if (::access(d->path, R_OK | W_OK) != 0)
            continue;
        HidDeviceEntry e;
        e.path = path;
        e.vendorId = d->vendor_id;
        e.productId = d->product_id;
        e.releaseNumber = d->release_number;
        if (d->serial_number)
            e.serialNumber = QString::fromWCharArray(d->serial_number);
        out.push_back(e);
    }
    hid_free_enumeration(list);
    return out;
}

std::unique_ptr<HidHandle> HidapiBackend::Open(const QString& path)
{
    const QByteArray p = path.toLocal8Bit();
    if (!IsHidrawNode(p))
        return nullptr;
    hid_device* dev;
    {
        std::lock_guard<std::mutex> lib(LibraryLock());
        dev = hid_open_path(p.constData());
    }
    if (!dev)
        return nullptr;
    return std::make_unique<HidapiHandle>(dev, DeviceNumbersReports(path));
}

} // namespace zorv
