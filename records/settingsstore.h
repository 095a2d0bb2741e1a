#pragma once
// The program's one access point to its persistent settings: the per-user
// profile (instrument-bound sections carry the instrument's serial number),
// the water-calibration store, the norm limits, the last folder and the
// machine-wide language value.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zorv {

// One norm-limit entry: the reference intervals of one inducer dose.
struct NormLimit {
    double dose = 0.0;
    double lowMeanRds = 0.0;
    double hiMeanRds = 0.0;
    double lowLightCnt = 0.0;
    double hiLightCnt = 0.0;
    int32_t bShowLightCnt = 0;
    int32_t bShowMeanRds = 0;
    int32_t bShowLightCntMax = 0;
    int32_t bShowMeanRdsMax = 0;
    int32_t bShowNormValue = 0;
    int32_t secNormValueTime = 0;
};

constexpr uint32_t NORM_LIMITS_DEFAULT_COLOUR = 0xD3D3D3; // 0x00BBGGRR

// An integer setting of an instrument-bound section with its default; %d in
// the key is the channel index.
struct ProfileKey {
    const char* section;
    const char* key;
    int nDefault;
};

namespace profile {
inline constexpr ProfileKey RecordLen{"Cuvettes", "RecordLen_%d", 300};         // seconds
inline constexpr ProfileKey SndSgnlTime{"Cuvettes", "SndSgnlTime_%d", 10};      // seconds
inline constexpr ProfileKey Randomization{"Cuvettes", "Randomization_%d", 6};   // stirring phase, seconds
inline constexpr ProfileKey RPM{"Cuvettes", "RPM_%d", 800};
inline constexpr ProfileKey Temperature{"Cuvettes", "Temperature_%d", 37};      // degrees Celsius
inline constexpr ProfileKey TemperatureOff{"Cuvettes", "bTemperature_off_%d", 0};
inline constexpr ProfileKey SlopeHalfInterval{"Painting", "Slope_window_half_interval", 10};
inline constexpr ProfileKey FirstSlopeHalfInterval{"Willebrand", "First_slope_window_half_interval", 10};
inline constexpr ProfileKey SecondSlopeHalfInterval{"Willebrand", "Second_slope_window_half_interval", 3};
inline constexpr ProfileKey CounterCoef{"Counter", "counter_coef_%d", 0};       // 0: none, take the instrument's
} // namespace profile

// A record's date and time in the form of the program's language, whatever
// the machine's locale: "16.12.2026 16:46:59" in Russian, "12/16/2026
// 4:46:59 PM" in English; the first ten characters are the date.
QString RecordDateText(const QDateTime& dt);
// A date and time in the user's locale, as the water-calibration text shows
// them.
QString LocaleDateTimeText(const QDateTime& dt);

class CSettingsStore {
public:
    // The instrument's 256-byte status row of a channel, or null when no
    // instrument feeds it. The store sits below the instrument layer, so the
    // application hands it the engine's rows through this.
    using StatusRowSource = std::function<const uint8_t*(int nChannel)>;

    CSettingsStore();
    virtual ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    void SetStatusSource(StatusRowSource source);

    // Profile access; the section is the base name, the device suffix is appended.
    QString GetDeviceProfileString(const QString& section, const QString& key, const QString& def = QString());
    int GetDeviceProfileInt(const QString& section, const QString& key, int def);
    bool WriteDeviceProfileString(const QString& section, const QString& key, const QString& value);
    bool WriteDeviceProfileInt(const QString& section, const QString& key, int value);
    // The same for a key of the table; n replaces %d in the key.
    int GetDeviceProfileInt(const ProfileKey& key, int n = 0);
    bool WriteDeviceProfileInt(const ProfileKey& key, int n, int value);
    // Suffix "_ZVQ<serial>" for every later instrument-bound access.
    void SetDeviceSerial(int nSerial);
    QString GetDeviceSuffix();

    // Water calibration, channel 0 to 3. Valid for 180 days; a calibration
    // dated after today is not valid.
    bool LoadWaterCalibration(int nChannel);
    bool IsWaterCalibrated(int nChannel);
    double GetWaterValue(int nChannel);                // -1.0 when not calibrated
    QString GetWaterCalibrationText(int nChannel);     // "Not Calibrated" when not calibrated
    bool GetWaterCalibrationDate(int nChannel, int32_t& year, uint8_t& month, uint8_t& day,
                                 uint8_t& hour, uint8_t& minute, uint8_t& second);
    // Stores a calibration taken now; the in-memory values follow at the next load.
    void SaveWaterCalibration(int nChannel, double dLevel);

    bool GetLastOpenSavePath(QString& path);
    void SetLastOpenSavePath(const QString& path);

    // Reads the machine-wide "Language" value, read-only; true selects Russian.
    bool IsLanguageNotEnglish();

    void LoadNormLimits(std::vector<NormLimit>& arr, int& bShow, uint32_t& crColour);
    void SaveNormLimits(const std::vector<NormLimit>& arr, int bShow, uint32_t crColour);
    bool LoadNormLimit(int i, NormLimit& entry);
    void SaveNormLimit(int i, const NormLimit& entry);
    void DeleteNormLimits();

    // Held by every call; callers may hold it across several calls.
    std::recursive_mutex& Lock() { return m_cs; }

private:
    QString DeviceSection(const QString& section) const;

    std::recursive_mutex m_cs;
    StatusRowSource m_statusSource;
    int32_t m_bValid[4] = {};
    double m_dWater[4] = {};
    QString m_strTime[4];
    QString m_strDeviceSuffix;
    // Date parts per channel: a record takes its own channel's calibration date.
    int32_t m_nYear[4] = {};
    int32_t m_nMonth[4] = {};
    int32_t m_nDay[4] = {};
    int32_t m_nHour[4] = {};
    int32_t m_nMinute[4] = {};
    int32_t m_nSecond[4] = {};
};

extern CSettingsStore g_settings;

} // namespace zorv
