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

    // Light of the device's channel k (0, or 0 and 1 on the two-channel device):
    // samples alternate level - fluctuation and level + fluctuation.
    void SetLight(const QString& path, int k, int level, int fluctuation = 0);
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

    std::mutex m_mx;
    std::vector<std::shared_ptr<Device>> m_devices;
    int m_nNext = 0;

    friend class SimHandle;
};

// A report as the instrument sends it: status index and value, counts, samples.
Report MakeReport(uint8_t statusIndex, uint8_t statusValue, const std::vector<uint16_t>& first,
                  const std::vector<uint16_t>& second = {});

// The 65-byte output report that carries a 4-byte command.
std::vector<uint8_t> CommandReport(std::initializer_list<uint8_t> cmd);

// Starts the engine's reading thread for a device and sets its start event.
void StartReading(CMeasurementEngine& e, const QString& path, int channel, int productId = 0);

} // namespace zorv::test
