#pragma once
// A simulated instrument behind the HID backend interface: the two-channel
// device or one device per channel, sample reports from a scripted light level
// and fluctuation, the status bytes stepped through one per report, a log of
// every output report, and unplugging at any moment. Reports are produced at
// 3200 samples per second per channel of Clock() time, as the device is read.
#include "instrument/hidbackend.h"

#include <QString>

#include <initializer_list>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zorv {
class CMeasurementEngine;
}

namespace zorv::test {

using Report = std::array<uint8_t, 65>;

class SimInstrument : public HidBackend {
public:
    // Becomes the backend in use for its lifetime.
    SimInstrument();
    ~SimInstrument() override;

    // The two-channel device (vendor 0x049A, product 0x0220, version 0).
    QString PlugTwoChannel(const QString& serial = QString());
    // A one-channel device: the version number is its channel.
    QString PlugOneChannel(int channel, int productId = 0x0230, const QString& serial = QStringLiteral("1047K1"));
    // One device per channel 0 .. nChannels-1, serial numbers prefix + "K" + channel number.
    std::vector<QString> PlugOneChannelInstrument(int nChannels = 4, int productId = 0x0230,
                                                  const QString& serialPrefix = QStringLiteral("1047"));
    // Any other HID device; it sends no reports.
    QString PlugOther(int vendorId, int productId, int release = 1, const QString& serial = QString());

    void Unplug(const QString& path);
    // The device comes back under its path; handles of before stay dead.
    void Replug(const QString& path);

    // Light of the device's channel k (0, or 0 and 1 on the two-channel device):
    // samples alternate level - fluctuation and level + fluctuation.
    void SetLight(const QString& path, int k, int level, int fluctuation = 0);

    // Light that follows the channel's use: the water level (the cuvette of
    // water between recordings) until the program starts a recording, then the
    // points over the seconds since the recording's stirrer-on command, joined
    // by straight lines, the last one holding. From the "initialising" start
    // code (the cuvette of plasma is in) to the stirrer-on the light is that of
    // the first point; the "idle" and "insert cuvette" codes end the timeline.
    struct LightPoint {
        double seconds = 0;
        int level = 0;
        int fluctuation = 0;
    };
    struct LightProfile {
        int waterLevel = 52000;
        int waterFluctuation = 20;
        std::vector<LightPoint> points; // in time order
    };
    void SetLightProfile(const QString& path, int k, const LightProfile& profile);
    // Level and fluctuation of a profile's points at t seconds.
    static LightPoint LightAt(const std::vector<LightPoint>& points, double t);

    // Measured temperature that starts at ambient and moves linearly to the
    // set-point in force (status byte 7 [9], set by commands), taking
    // settleSeconds from ambient to the first set-point; with the control off
    // it goes back to ambient. Bit 7 tells that the set-point is reached.
    void SetTemperatureModel(const QString& path, double ambient, int setPoint, double settleSeconds);
    // One press of the instrument's button: the next press number in status
    // byte 21 until one report has carried it.
    void PressButtonOnce(const QString& path);

    // One line per device event (plugged, unplugged, opened, closed, command,
    // light timeline started or ended), without a time stamp. Called with the
    // simulation's lock held: the sink must not call back into it.
    void SetEventSink(std::function<void(const QString& line)> sink);
    // Enumerations asked for since the start.
    int EnumerationCount();
    void SetStatusByte(const QString& path, int index, uint8_t value);
    void SetModel(const QString& path, int model) { SetStatusByte(path, 0, static_cast<uint8_t>(model)); }
    void SetSerialNumber(const QString& path, int serial);
    void SetFirmware(const QString& path, int major, int minor);
    // Measured temperature of the device's channel k (24 below 25, 43 above 42).
    void SetMeasuredTemperature(const QString& path, int k, int celsius, bool setPointReached);
    void PressButton(const QString& path, int press) { SetStatusByte(path, 21, static_cast<uint8_t>(press)); }
    // Stops or resumes the reports made from the light level.
    void SetAutoReports(const QString& path, bool on);
    // Hands one report to every open handle of the device, as if it had just arrived.
    void QueueReport(const QString& path, const Report& report);
    void SetOpenFails(const QString& path, bool fails);
    // The next nOpens handles open, later ones fail (a device that lets the
    // write handle open and refuses the read handle); -1 lifts the limit.
    void SetOpenLimit(const QString& path, int nOpens);
    // Output reports are not taken: writes wait out their time-out.
    void SetWriteStalls(const QString& path, bool stalls);

    // Every output report written to the device, in order.
    std::vector<std::vector<uint8_t>> Written(const QString& path);
    void ClearWritten(const QString& path);
    int OpenHandles(const QString& path);
    const uint8_t* Status(const QString& path); // the device's own 256 status bytes

    std::vector<HidDeviceEntry> Enumerate() override;
    std::unique_ptr<HidHandle> Open(const QString& path) override;

    // Reports an open handle keeps waiting, like the drained queue of the system backend.
    static constexpr int QUEUE_LIMIT = 256;

    struct Device;
    struct Queue;

private:
    Device* Find(const QString& path);
    QString Plug(std::unique_ptr<Device> d);
    void Emit(const Device& d, const QString& what, const QString& more = QString());

    std::mutex m_mx;
    std::vector<std::shared_ptr<Device>> m_devices;
    int m_nNext = 0;
    int m_nEnumerations = 0;
    std::function<void(const QString&)> m_sink;

    friend class SimHandle;
};

// A report as the instrument sends it: status index and value, counts, samples.
Report MakeReport(uint8_t statusIndex, uint8_t statusValue, const std::vector<uint16_t>& first,
                  const std::vector<uint16_t>& second = {});

// The 65-byte output report that carries a 4-byte command.
std::vector<uint8_t> CommandReport(std::initializer_list<uint8_t> cmd);

// Starts the engine's reading thread for a device as the supervision pass does.
void StartReading(CMeasurementEngine& e, const QString& path, int channel, int productId = 0);

} // namespace zorv::test
