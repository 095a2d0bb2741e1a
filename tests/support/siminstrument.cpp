/*
 * Simulates the instrument's HID devices for tests and installs itself as the HID backend while it
 * lives. Each Device holds its light, status bytes, temperature model and one report queue per
 * open SimHandle; a handle adds its queue when opened and removes it when destroyed. No timer
 * makes reports: every Read, Write and setter first calls Generate, which turns the Clock() time
 * since the stream origin into the reports now due and pushes each into every queue. Written
 * commands are logged, announced to the event sink and applied by Execute to status bytes and
 * light timelines. One mutex guards all device state, and Find and Emit expect it held.
 */
#include "tests/support/siminstrument.h"

#include "instrument/measurementengine.h"

#include "lib/clock.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace zorv::test {

// Reports waiting for one open handle; lost counts those dropped because the queue already held
// QUEUE_LIMIT.
struct SimInstrument::Queue {
    std::deque<Report> reports;
    int64_t lost = 0;
};

// State of one simulated device, kept under the simulator's mutex.
struct SimInstrument::Device {
    HidDeviceEntry entry;
    bool twoChannel = false;
    bool instrument = false;
    bool plugged = true;
    int generation = 0; // a new one at each unplug: older handles stay dead
    bool autoReports = true;
    bool openFails = false;
    // Opens still allowed: -1 means no limit and 0 refuses every Open.
    int opensLeft = -1;
    bool writeStalls = false;
    // Per device channel k: the fixed light used while that channel has no profile.
    int level[2] = {20000, 20000};
    int fluctuation[2] = {0, 0};
    // Byte 0 holds the model, 3 and 4 the serial, 7 and 9 the set-points, 8 and 10 the measured
    // temperatures, 21 the button press, 22 and 23 the firmware.
    uint8_t status[256] = {};
    // One status byte goes out per report; the uint8_t type wraps this from 255 back to 0, cycling
    // all 256 bytes.
    uint8_t statusIndex = 0;
    // Stream origin: samples are counted from here, and Generate moves it to now whenever the
    // device cannot stream.
    int64_t t0Ms = 0;
    int64_t samplesSent = 0; // per channel
    std::vector<std::shared_ptr<Queue>> queues;
    std::vector<std::vector<uint8_t>> written;

    // Light that follows the channel's use, when set.
    bool profiled[2] = {false, false};
    LightProfile profile[2];
    bool cuvetteIn[2] = {false, false};
    // Clock() time of the command that started channel k's timeline, -1 while none runs.
    int64_t timelineStartMs[2] = {-1, -1};

    // Measured temperature, when modelled.
    bool tempModel = false;
    double ambient = 23.0;
    double ratePerMs = 0.0; // degrees per millisecond; 0 reaches at once
    double temp[2] = {23.0, 23.0};
    int64_t tempUpdatedMs = 0;

    uint8_t lastPress = 0;
    bool pressPending = false;

    // Set by Plug so that Execute can emit events.
    SimInstrument* sim = nullptr;

    // Keeps the samples of a report at 60 bytes: 30 of one channel, or 15 of each of two.
    int SamplesPerReport() const { return twoChannel ? 15 : 30; }
    // The program's channel index of the device's channel k.
    int ChannelOf(int k) const { return twoChannel ? k : entry.releaseNumber; }
    QString Channels() const
    {
        return twoChannel ? QStringLiteral("1,2") : QString::number(entry.releaseNumber + 1);
    }

    // Every open handle gets its own copy; a full queue keeps its older reports and counts the new
    // one as lost.
    void Push(const Report& r)
    {
        for (auto& q : queues) {
            if (static_cast<int>(q->reports.size()) >= QUEUE_LIMIT)
                ++q->lost;
            else
                q->reports.push_back(r);
        }
    }

    // The light of channel k for a report made at tMs of the clock.
    void LightFor(int k, int64_t tMs, int& lv, int& fl) const
    {
        lv = level[k];
        fl = fluctuation[k];
        if (!profiled[k])
            return;
        const LightProfile& p = profile[k];
        lv = p.waterLevel;
        fl = p.waterFluctuation;
        // With a profile, the water light holds until the cuvette is in or the timeline has
        // started; the cuvette in without a timeline gives t = 0, the first point's light.
        if (p.points.empty() || (timelineStartMs[k] < 0 && !cuvetteIn[k]))
            return;
        // E.g. a timeline started at 10000 ms and a report at 12500 ms give t = 2.5 s.
        const double t = timelineStartMs[k] < 0 ? 0.0 : (tMs - timelineStartMs[k]) / 1000.0;
        const LightPoint at = LightAt(p.points, t);
        lv = at.level;
        fl = at.fluctuation;
    }

    static uint16_t Sample(int lv, int fl, int64_t i)
    {
        // Odd sample numbers get level + fluctuation and even ones level - fluctuation, e.g. 20000
        // and 10 give 19990, 20010, ..., clamped to the 16-bit range.
        const int v = lv + ((i & 1) ? fl : -fl);
        return static_cast<uint16_t>(std::clamp(v, 0, 65535));
    }

    void UpdateTemperature(int64_t now)
    {
        if (!tempModel)
            return;
        // A rate of 0 makes the step so large that the temperature reaches its target in one
        // update.
        const double step = ratePerMs > 0 ? ratePerMs * static_cast<double>(now - tempUpdatedMs) : 1e9;
        tempUpdatedMs = now;
        for (int k = 0; k < (twoChannel ? 2 : 1); ++k) {
            // The set-point byte counts as control on only from 25 to 42; otherwise the
            // temperature heads back to ambient.
            const int sp = status[k ? 9 : 7];
            const bool on = sp >= 25 && sp <= 42;
            const double target = on ? sp : ambient;
            temp[k] = temp[k] < target ? std::min(target, temp[k] + step) : std::max(target, temp[k] - step);
            // Below 24.5 reads 24, from 42.5 reads 43, else rounded; e.g. 37.0 reached encodes as
            // (37 << 1) | 0x80 = 202.
            const int code = temp[k] < 25.0 - 0.5 ? 24 : temp[k] >= 42.5 ? 43 : static_cast<int>(std::lround(temp[k]));
            const bool reached = on && std::abs(temp[k] - sp) < 0.05;
            status[k ? 10 : 8] = static_cast<uint8_t>(((code & 63) << 1) | (reached ? 0x80 : 0));
        }
    }

    // Makes the reports that the time since the last call asks for.
    void Generate()
    {
        const int64_t now = Clock().NowMs();
        UpdateTemperature(now);
        // While the device cannot stream, the origin follows the clock, so no backlog builds up
        // for the next call that can stream.
        if (!plugged || !instrument || !autoReports || queues.empty()) {
            t0Ms = now;
            samplesSent = 0;
            return;
        }
        // Samples due per channel; e.g. 100 ms gives 320, which is 10 one-channel reports of 30
        // with 20 left for a later call, or 21 two-channel reports of 15 with 5 left.
        const int64_t due = (now - t0Ms) * 3200 / 1000;
        const int per = SamplesPerReport();
        while (due - samplesSent >= per) {
            // Each report is timed at its first sample, so a light profile changes at report
            // boundaries.
            const int64_t tMs = t0Ms + samplesSent * 1000 / 3200;
            std::vector<uint16_t> a(per), b;
            int lv, fl;
            LightFor(0, tMs, lv, fl);
            for (int i = 0; i < per; ++i)
                a[i] = Sample(lv, fl, samplesSent + i);
            if (twoChannel) {
                LightFor(1, tMs, lv, fl);
                b.resize(per);
                for (int i = 0; i < per; ++i)
                    b[i] = Sample(lv, fl, samplesSent + i);
            }
            samplesSent += per;
            Push(MakeReport(statusIndex, status[statusIndex], a, b));
            // A pending press stays in byte 21 until one report has carried it, then is cleared.
            if (statusIndex == 21 && pressPending) {
                pressPending = false;
                status[21] = 0;
            }
            ++statusIndex;
        }
    }

    // The device takes up its commands into its status bytes and its light.
    void Execute(const uint8_t* report)
    {
        // Byte 0 of the output report is skipped; on the two-channel device the first command byte
        // picks the channel, and a value above 1 ignores the whole command.
        const uint8_t* cmd = report + 1;
        int k = 0;
        if (twoChannel) {
            if (cmd[0] > 1)
                return;
            k = cmd[0];
        }
        // A zero byte changes nothing; the third byte sets byte 12 (14) to 0 for 128 or 1 for 192,
        // and any other nonzero value lands in byte 11 (13).
        if (cmd[1])
            status[k ? 9 : 7] = cmd[1];
        if (cmd[2] == 128)
            status[k ? 14 : 12] = 0;
        else if (cmd[2] == 192)
            status[k ? 14 : 12] = 1;
        else if (cmd[2])
            status[k ? 13 : 11] = cmd[2];

        const QString ch = QString::number(ChannelOf(k) + 1);
        // Only the first 192 starts the timeline; repeats keep its original start.
        if (cmd[2] == 192 && timelineStartMs[k] < 0) {
            timelineStartMs[k] = Clock().NowMs();
            if (profiled[k])
                sim->Emit(*this, QStringLiteral("light-timeline-started"), QStringLiteral("channel=") + ch);
        }
        // Code 1 marks the cuvette in, so LightFor gives the first point before the timeline
        // starts; codes 2 and 3 end both.
        if (cmd[3] == 1)
            cuvetteIn[k] = true;
        if (cmd[3] == 2 || cmd[3] == 3) {
            if (timelineStartMs[k] >= 0 && profiled[k])
                sim->Emit(*this, QStringLiteral("light-timeline-ended"), QStringLiteral("channel=") + ch);
            timelineStartMs[k] = -1;
            cuvetteIn[k] = false;
        }
    }
};

Report MakeReport(uint8_t statusIndex, uint8_t statusValue, const std::vector<uint16_t>& first,
                  const std::vector<uint16_t>& second)
{
    // Byte 0 stays 0; bytes 1 to 4 hold the status index, its value and the two sample counts,
    // then samples follow low byte first from byte 5.
    Report r{};
    r[1] = statusIndex;
    r[2] = statusValue;
    r[3] = static_cast<uint8_t>(first.size());
    r[4] = static_cast<uint8_t>(second.size());
    size_t off = 5;
    for (const auto* v : {&first, &second})
        for (uint16_t s : *v) {
            // Samples past the 65th byte are dropped; 30 samples end exactly at byte 64.
            if (off + 1 >= r.size())
                break;
            r[off++] = static_cast<uint8_t>(s & 0xFF);
            r[off++] = static_cast<uint8_t>(s >> 8);
        }
    return r;
}

// A handle is tied to one device and to the generation it was opened in, so an unplug kills it for
// good even after a replug. The constructor runs inside Open with the mutex held; the destructor
// takes the mutex, so the SimInstrument must outlive every handle.
class SimHandle final : public HidHandle {
public:
    SimHandle(SimInstrument* sim, std::shared_ptr<SimInstrument::Device> d)
        : m_sim(sim), m_d(std::move(d)), m_generation(m_d->generation)
    {
        m_q = std::make_shared<SimInstrument::Queue>();
        m_d->queues.push_back(m_q);
    }

    ~SimHandle() override
    {
        std::lock_guard<std::mutex> lock(m_sim->m_mx);
        auto& qs = m_d->queues;
        qs.erase(std::remove(qs.begin(), qs.end(), m_q), qs.end());
        // Only the closing of an instrument's last handle is announced.
        if (qs.empty() && m_d->instrument)
            m_sim->Emit(*m_d, QStringLiteral("device-closed"));
    }

    int Read(uint8_t* buf, int size) override
    {
        std::lock_guard<std::mutex> lock(m_sim->m_mx);
        // -1 for a dead handle, 0 when no report is due yet, else the length of one report.
        if (!Alive())
            return -1;
        // Makes what Clock() time has made due before looking at the queue.
        m_d->Generate();
        if (m_q->reports.empty())
            return 0;
        // A buffer shorter than 65 bytes gets only the leading bytes, and the rest of that report
        // is discarded.
        const int n = std::min<int>(size, 65);
        std::copy_n(m_q->reports.front().begin(), n, buf);
        m_q->reports.pop_front();
        return n;
    }

    int Write(const uint8_t* data, int size, int timeoutMs) override
    {
        const int64_t t0 = Clock().NowMs();
        // A stalled device is polled every millisecond with the mutex released, so another thread
        // can lift the stall; after timeoutMs the write fails with -1.
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_sim->m_mx);
                if (!Alive())
                    return -1;
                if (!m_d->writeStalls) {
                    m_d->written.emplace_back(data, data + size);
                    // Writes shorter than a report id plus four command bytes are logged but not
                    // executed.
                    if (size >= 5) {
                        m_d->Generate(); // what was due goes out as before the command
                        const int ch = m_d->twoChannel ? data[1] : m_d->entry.releaseNumber;
                        m_sim->Emit(*m_d, QStringLiteral("command"),
                                    QStringLiteral("channel=%1 bytes=%2,%3,%4,%5")
                                        .arg(ch + 1).arg(data[1]).arg(data[2]).arg(data[3]).arg(data[4]));
                        m_d->Execute(data);
                    }
                    return size;
                }
            }
            if (Clock().NowMs() - t0 >= timeoutMs)
                return -1;
            Clock().SleepMs(1);
        }
    }

    int64_t LostReports() const override
    {
        std::lock_guard<std::mutex> lock(m_sim->m_mx);
        return m_q->lost;
    }

private:
    bool Alive() const { return m_d->plugged && m_d->generation == m_generation; }

    SimInstrument* m_sim;
    std::shared_ptr<SimInstrument::Device> m_d;
    std::shared_ptr<SimInstrument::Queue> m_q;
    int m_generation;
};

SimInstrument::SimInstrument() { SetHidBackend(this); }

SimInstrument::~SimInstrument() { SetHidBackend(nullptr); }

QString SimInstrument::Plug(std::unique_ptr<Device> d)
{
    std::lock_guard<std::mutex> lock(m_mx);
    // Paths count up from 0 per simulator and are never reused, so a replugged device keeps its
    // own path.
    d->entry.path = QStringLiteral("/dev/hidraw-sim%1").arg(m_nNext++);
    d->t0Ms = Clock().NowMs();
    d->sim = this;
    // Copied before the move hands the device to m_devices.
    const QString path = d->entry.path;
    if (d->instrument)
        Emit(*d, QStringLiteral("device-plugged"));
    m_devices.push_back(std::move(d));
    return path;
}

// Called with the mutex held. Without extra text the device's channels are added, e.g. the first
// device, two-channel, plugged gives "device-plugged channel=1,2 path=/dev/hidraw-sim0".
void SimInstrument::Emit(const Device& d, const QString& what, const QString& more)
{
    if (!m_sink)
        return;
    QString line = what;
    if (!more.isEmpty())
        line += QLatin1Char(' ') + more;
    else
        line += QStringLiteral(" channel=") + d.Channels();
    m_sink(line + QStringLiteral(" path=") + d.entry.path);
}

void SimInstrument::SetEventSink(std::function<void(const QString& line)> sink)
{
    std::lock_guard<std::mutex> lock(m_mx);
    m_sink = std::move(sink);
}

int SimInstrument::EnumerationCount()
{
    std::lock_guard<std::mutex> lock(m_mx);
    return m_nEnumerations;
}

QString SimInstrument::PlugTwoChannel(const QString& serial)
{
    auto d = std::make_unique<Device>();
    d->entry = {QString(), 0x049A, 0x0220, 0, serial};
    d->twoChannel = true;
    d->instrument = true;
    // Byte 0 holds the model, as SetModel writes it.
    d->status[0] = 220;
    return Plug(std::move(d));
}

QString SimInstrument::PlugOneChannel(int channel, int productId, const QString& serial)
{
    auto d = std::make_unique<Device>();
    d->entry = {QString(), 0x049A, productId, channel, serial};
    d->instrument = true;
    // The model byte follows the product: 232 for 0x0232, else 230.
    d->status[0] = productId == 0x0232 ? 232 : 230;
    return Plug(std::move(d));
}

std::vector<QString> SimInstrument::PlugOneChannelInstrument(int nChannels, int productId, const QString& serialPrefix)
{
    std::vector<QString> paths;
    // E.g. prefix 1047 and 4 channels give serials 1047K1 to 1047K4.
    for (int ch = 0; ch < nChannels; ++ch)
        paths.push_back(PlugOneChannel(ch, productId, serialPrefix + QStringLiteral("K%1").arg(ch + 1)));
    return paths;
}

QString SimInstrument::PlugOther(int vendorId, int productId, int release, const QString& serial)
{
    // Not marked as an instrument, so it never streams and emits no plug, open or close events.
    auto d = std::make_unique<Device>();
    d->entry = {QString(), vendorId, productId, release, serial};
    return Plug(std::move(d));
}

// Expects the mutex held. Devices are only ever added, so the pointer stays valid for the
// simulator's lifetime.
SimInstrument::Device* SimInstrument::Find(const QString& path)
{
    for (auto& d : m_devices)
        if (d->entry.path == path)
            return d.get();
    return nullptr;
}

void SimInstrument::Unplug(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    if (!d || !d->plugged)
        return;
    // Queues of open handles stay, so OpenHandles still counts them until those handles are
    // destroyed.
    d->plugged = false;
    // The new generation leaves every existing handle dead, even after Replug.
    ++d->generation;
    if (d->instrument)
        Emit(*d, QStringLiteral("device-unplugged"));
}

void SimInstrument::Replug(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    if (!d || d->plugged)
        return;
    d->plugged = true;
    d->Generate(); // the stream starts again now
    if (d->instrument)
        Emit(*d, QStringLiteral("device-plugged"));
}

void SimInstrument::SetLightProfile(const QString& path, int k, const LightProfile& profile)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path)) {
        // Reports already due are made with the old light before the profile changes; k & 1 keeps
        // the index at 0 or 1.
        d->Generate();
        d->profiled[k & 1] = true;
        d->profile[k & 1] = profile;
    }
}

SimInstrument::LightPoint SimInstrument::LightAt(const std::vector<LightPoint>& points, double t)
{
    // Empty gives all zeros; at or before the first point's time, the first point holds.
    if (points.empty())
        return {};
    if (t <= points.front().seconds)
        return points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const LightPoint& a = points[i - 1];
        const LightPoint& b = points[i];
        // E.g. (0 s, 50000, 10) and (10 s, 30000, 30) at t = 2.5 give f = 0.25, level 45000,
        // fluctuation 15. Equal times make a step: t is already at least a's time there, so this
        // never divides by zero.
        if (t < b.seconds) {
            const double f = (t - a.seconds) / (b.seconds - a.seconds);
            return {t, static_cast<int>(std::lround(a.level + f * (b.level - a.level))),
                    static_cast<int>(std::lround(a.fluctuation + f * (b.fluctuation - a.fluctuation)))};
        }
    }
    // Past the last point, its light holds.
    return points.back();
}

void SimInstrument::SetTemperatureModel(const QString& path, double ambient, int setPoint, double settleSeconds)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    if (!d)
        return;
    d->Generate();
    d->tempModel = true;
    d->ambient = ambient;
    d->temp[0] = d->temp[1] = ambient;
    d->tempUpdatedMs = Clock().NowMs();
    d->status[7] = static_cast<uint8_t>(setPoint);
    if (d->twoChannel)
        d->status[9] = static_cast<uint8_t>(setPoint);
    const bool on = setPoint >= 25 && setPoint <= 42;
    // The rate comes from the first set-point, e.g. ambient 23, set-point 37 and 70 s give 14 /
    // 70000 = 0.0002 degrees per ms; later set-points move at that rate. Control off or no settle
    // time gives 0, an immediate jump.
    d->ratePerMs = on && settleSeconds > 0 ? std::abs(setPoint - ambient) / (settleSeconds * 1000.0) : 0.0;
    // Run at the same instant so the measured-temperature bytes are written at once.
    d->UpdateTemperature(d->tempUpdatedMs);
}

void SimInstrument::PressButtonOnce(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    if (!d)
        return;
    d->Generate();
    // Press numbers run 1 to 255 and then wrap to 1, skipping 0, the value Generate clears byte 21
    // to.
    d->lastPress = static_cast<uint8_t>(d->lastPress == 255 ? 1 : d->lastPress + 1);
    d->status[21] = d->lastPress;
    d->pressPending = true;
    // Announced through the sink directly rather than Emit, carrying the press number.
    if (m_sink)
        m_sink(QStringLiteral("button channel=%1 press=%2 path=%3").arg(d->Channels()).arg(d->lastPress).arg(path));
}

void SimInstrument::SetLight(const QString& path, int k, int level, int fluctuation)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path)) {
        d->Generate(); // what was due goes out at the old level
        d->level[k & 1] = level;
        d->fluctuation[k & 1] = fluctuation;
    }
}

void SimInstrument::SetStatusByte(const QString& path, int index, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path)) {
        d->Generate();
        d->status[index & 255] = value;
    }
}

void SimInstrument::SetSerialNumber(const QString& path, int serial)
{
    // E.g. 1047 puts 23 in byte 3 and 4 in byte 4.
    SetStatusByte(path, 3, static_cast<uint8_t>(serial & 0xFF));
    SetStatusByte(path, 4, static_cast<uint8_t>((serial >> 8) & 0xFF));
}

void SimInstrument::SetMeasuredTemperature(const QString& path, int k, int celsius, bool setPointReached)
{
    // E.g. 37 reached gives 202. With the temperature model on, the next Generate overwrites this
    // byte.
    SetStatusByte(path, k ? 10 : 8, static_cast<uint8_t>(((celsius & 63) << 1) | (setPointReached ? 0x80 : 0)));
}

void SimInstrument::SetFirmware(const QString& path, int major, int minor)
{
    SetStatusByte(path, 22, static_cast<uint8_t>(major));
    SetStatusByte(path, 23, static_cast<uint8_t>(minor));
}

void SimInstrument::SetAutoReports(const QString& path, bool on)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path)) {
        // The first Generate settles the stream under the old setting and the second under the new
        // one; the origin is reset across the off period, so turning on again brings no backlog.
        d->Generate();
        d->autoReports = on;
        d->Generate();
    }
}

void SimInstrument::QueueReport(const QString& path, const Report& report)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path)) {
        // Due reports go out first, so the injected one follows them in each queue.
        d->Generate();
        d->Push(report);
    }
}

void SimInstrument::SetOpenFails(const QString& path, bool fails)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path))
        d->openFails = fails;
}

void SimInstrument::SetOpenLimit(const QString& path, int nOpens)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path))
        d->opensLeft = nOpens;
}

void SimInstrument::SetWriteStalls(const QString& path, bool stalls)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path))
        d->writeStalls = stalls;
}

std::vector<std::vector<uint8_t>> SimInstrument::Written(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    // Returns a copy, which the caller can read after the lock is released.
    return d ? d->written : std::vector<std::vector<uint8_t>>{};
}

void SimInstrument::ClearWritten(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (Device* d = Find(path))
        d->written.clear();
}

int SimInstrument::OpenHandles(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    // One queue per handle object, dead handles included until destroyed.
    return d ? static_cast<int>(d->queues.size()) : 0;
}

const uint8_t* SimInstrument::Status(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    Device* d = Find(path);
    // Points into the device's own array, which later Generate and setter calls keep changing.
    return d ? d->status : nullptr;
}

std::vector<HidDeviceEntry> SimInstrument::Enumerate()
{
    std::lock_guard<std::mutex> lock(m_mx);
    ++m_nEnumerations;
    std::vector<HidDeviceEntry> out;
    for (auto& d : m_devices)
        if (d->plugged && !d->openFails)
            out.push_back(d->entry);
    return out;
}

std::unique_ptr<HidHandle> SimInstrument::Open(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    for (auto& d : m_devices) {
        if (d->entry.path != path || !d->plugged || d->openFails || d->opensLeft == 0)
            continue;
        if (d->opensLeft > 0)
            --d->opensLeft;
        // Only the first handle of an instrument announces device-opened.
        const bool bFirst = d->queues.empty();
        if (bFirst)
            d->Generate(); // a first handle starts the stream now
        auto h = std::make_unique<SimHandle>(this, d);
        if (bFirst && d->instrument)
            Emit(*d, QStringLiteral("device-opened"));
        return h;
    }
    return nullptr;
}

std::vector<uint8_t> CommandReport(std::initializer_list<uint8_t> cmd)
{
    // Byte 0 is the report id, left 0; the command starts at byte 1.
    std::vector<uint8_t> r(65, 0);
    std::copy(cmd.begin(), cmd.end(), r.begin() + 1);
    return r;
}

void StartReading(CMeasurementEngine& e, const QString& path, int channel, int productId)
{
    CChannelParam p;
    p.nVendorId = INSTRUMENT_VENDOR_ID;
    p.nProductId = productId;
    // Device index and channel both take the given channel.
    p.nDeviceIndex = channel;
    p.nChannel = channel;
    p.strDevicePath = path;
    e.StartChannelReading(&p);
}

} // namespace zorv::test
