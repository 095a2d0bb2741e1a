/*
 * Maps the program's settings onto user-scope Registry calls, appending the device suffix to
 * instrument-bound section names, and caches per-channel water calibrations. Every member takes
 * the recursive m_cs, and members call one another while holding it: LoadNormLimits through
 * LoadNormLimit, SaveNormLimits through DeleteNormLimits and SaveNormLimit, LoadWaterCalibration
 * through SaveWaterCalibration. Only LoadWaterCalibration changes the cached calibration;
 * SaveWaterCalibration writes the profile alone. The language value comes from the machine scope,
 * opened read-only.
 */
#include "records/settingsstore.h"

#include "lib/clock.h"
#include "lib/parsenumber.h"
#include "records/registry.h"
#include "res/texts.h"

#include <QDateTime>
#include <QLocale>

#include <climits>
#include <ctime>

namespace zorv {

CSettingsStore g_settings;

// The user's own locale, whatever the language of the program's texts.
QString RecordDateText(const QDateTime& dt)
{
    // Always the C locale's digits and AM/PM; the machine's locale must not
    // change how a record's date reads or how long its date part is.
    return QLocale::c().toString(dt, IsTextLanguageRussian() ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                                             : QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
}

QString LocaleDateTimeText(const QDateTime& dt)
{
    const QLocale loc = QLocale::system();
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // The long time format names the time zone; the calibration text never did.
    timeFormat.remove(QLatin1Char('t'));
    // The date takes the locale's short form and the time its long form without the zone letter;
    // trimmed drops the space left where the zone stood.
    return loc.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
         + loc.toString(dt.time(), timeFormat.trimmed());
}

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

const QString kCalibration = QStringLiteral("Calibration");
const QString kNormLimits = QStringLiteral("NormLimits");
const QString kSettings = QStringLiteral("Settings");

constexpr int64_t kCalibrationLifeSeconds = 180LL * 86400;
// A Language value longer than this is treated like a missing one.
constexpr int kMaxLanguageLength = 49;

bool IsChannel(int ch) { return ch >= 0 && ch < 4; }

// The pattern must hold exactly one %d: Key("Ch_%d_water", 2) gives "Ch_2_water".
QString Key(const char* pattern, int n) { return QString::asprintf(pattern, n); }

// Numbers in the profile are always written with a point, six decimals.
QString FormatF(double v) { return QString::number(v, 'f', 6); }

// The six date parts in year-to-second order; LoadWaterCalibration and SaveWaterCalibration index
// their arrays the same way, and the first two keys also take the instrument's year and month.
const char* const kDateKeys[6] = {
    "Ch_%d_water_year", "Ch_%d_water_month", "Ch_%d_water_day",
    "Ch_%d_water_hours", "Ch_%d_water_minutes", "Ch_%d_water_seconds",
};

// The calibration moment as the C library builds local time from its parts:
// a part out of range carries over (February 31 is early March), so an
// instrument's month with today's day always names a day. False when no
// time can be built.
bool CalibrationSeconds(const int32_t parts[6], int64_t& seconds)
{
    // Computed in 64 bits so that a stored part near the int limits is rejected instead of
    // wrapping when tm_year or tm_mon takes it.
    const int64_t year = int64_t(parts[0]) - 1900;
    const int64_t month = int64_t(parts[1]) - 1;
    if (year < INT_MIN || year > INT_MAX || month < INT_MIN)
        return false;
    std::tm t{};
    t.tm_year = static_cast<int>(year);
    t.tm_mon = static_cast<int>(month);
    t.tm_mday = parts[2];
    t.tm_hour = parts[3];
    t.tm_min = parts[4];
    t.tm_sec = parts[5];
    t.tm_isdst = -1; // the system decides on daylight-saving time
    const std::time_t when = std::mktime(&t);
    // mktime returns -1 when it cannot represent the time.
    if (when == static_cast<std::time_t>(-1))
        return false;
    seconds = static_cast<int64_t>(when);
    return true;
}

// Returned, and possibly written, when no entry loads; each row is in NormLimit's field order:
// dose, lowMeanRds, hiMeanRds, lowLightCnt, hiLightCnt, the five show flags, then
// secNormValueTime.
const NormLimit kDefaultNormLimits[4] = {
    {0.0, 1.0, 1.5, 1.0, 1.5, 0, 1, 0, 0, 1, 120},
    {0.1, 1.0, 2.0, 1.0, 2.0, 0, 1, 0, 0, 1, 240},
    {1.0, 1.5, 5.5, 5.0, 25.0, 1, 1, 0, 0, 1, 240},
    {5.0, 1.5, 5.5, 25.0, 70.0, 1, 0, 1, 0, 1, 240},
};

} // namespace

CSettingsStore::CSettingsStore() = default;
CSettingsStore::~CSettingsStore() = default;

void CSettingsStore::SetStatusSource(StatusRowSource source)
{
    Guard lock(m_cs);
    m_statusSource = std::move(source);
}

// The suffix is empty until SetDeviceSerial, so "Calibration" stays as it is until then and
// becomes "Calibration_ZVQ12" after SetDeviceSerial(12).
QString CSettingsStore::DeviceSection(const QString& section) const { return section + m_strDeviceSuffix; }

QString CSettingsStore::GetDeviceProfileString(const QString& section, const QString& key, const QString& def)
{
    Guard lock(m_cs);
    return Registry().GetString(DeviceSection(section), key, def);
}

int CSettingsStore::GetDeviceProfileInt(const QString& section, const QString& key, int def)
{
    Guard lock(m_cs);
    return Registry().GetInt(DeviceSection(section), key, def);
}

bool CSettingsStore::WriteDeviceProfileString(const QString& section, const QString& key, const QString& value)
{
    Guard lock(m_cs);
    return Registry().WriteString(DeviceSection(section), key, value);
}

bool CSettingsStore::WriteDeviceProfileInt(const QString& section, const QString& key, int value)
{
    Guard lock(m_cs);
    return Registry().WriteInt(DeviceSection(section), key, value);
}

int CSettingsStore::GetDeviceProfileInt(const ProfileKey& key, int n)
{
    // n fills the pattern's %d, so RecordLen with n=2 reads "RecordLen_2" in the suffixed
    // "Cuvettes" section, with default 300.
    return GetDeviceProfileInt(QString::fromLatin1(key.section), Key(key.key, n), key.nDefault);
}

bool CSettingsStore::WriteDeviceProfileInt(const ProfileKey& key, int n, int value)
{
    return WriteDeviceProfileInt(QString::fromLatin1(key.section), Key(key.key, n), value);
}

void CSettingsStore::SetDeviceSerial(int nSerial)
{
    Guard lock(m_cs);
    m_strDeviceSuffix = QString::asprintf("_ZVQ%d", nSerial);
}

QString CSettingsStore::GetDeviceSuffix()
{
    Guard lock(m_cs);
    return m_strDeviceSuffix;
}

bool CSettingsStore::LoadWaterCalibration(int ch)
{
    if (!IsChannel(ch))
        return false;
    Guard lock(m_cs);
    Registry reg;
    const QString section = DeviceSection(kCalibration);
    const QString levelKey = Key("Ch_%d_water", ch);

    // Only when the profile has no level for this channel is the instrument's status row asked for
    // one.
    if (reg.GetString(section, levelKey).isEmpty()) {
        const uint8_t* row = m_statusSource ? m_statusSource(ch) : nullptr;
        if (row) {
            // Bytes 24 and 25 form a little-endian 16-bit level: 0x34 and 0x12 give 0x1234; zero
            // means the row offers none.
            const int nLevel = row[24] | (row[25] << 8);
            if (nLevel != 0) {
                // Runs under the same recursive lock and stamps the level with the present moment
                // in all six parts; the next two writes then replace year and month with the
                // row's: the year byte plus 2000, and the month byte as it is.
                SaveWaterCalibration(ch, nLevel);
                reg.WriteInt(section, Key(kDateKeys[0], ch), row[26] + 2000);
                reg.WriteInt(section, Key(kDateKeys[1], ch), row[27]);
            }
        }
    }

    const QString level = reg.GetString(section, levelKey);
    if (level.isEmpty()) {
        m_bValid[ch] = 0;
        return false;
    }
    m_bValid[ch] = 1;
    m_dWater[ch] = ParseDoubleC(level);
    m_strTime[ch] = reg.GetString(section, Key("Ch_%d_water_time", ch));
    // A level without its display text still loads but stays invalid, so GetWaterCalibrationText
    // never hands out an empty text.
    if (m_strTime[ch].isEmpty())
        m_bValid[ch] = 0;

    int32_t* parts[6] = {&m_nYear[ch], &m_nMonth[ch], &m_nDay[ch], &m_nHour[ch], &m_nMinute[ch], &m_nSecond[ch]};
    bool bComplete = true;
    for (int i = 0; i < 6; ++i) {
        *parts[i] = reg.GetInt(section, Key(kDateKeys[i], ch), -1);
        if (*parts[i] == -1)
            bComplete = false;
    }
    if (!bComplete) {
        m_bValid[ch] = 0;
    } else {
        // Out-of-range parts pass, because mktime carries them over: the age is measured from the
        // normalised moment, while the stored parts stay as written.
        const int32_t values[6] = {m_nYear[ch], m_nMonth[ch], m_nDay[ch], m_nHour[ch], m_nMinute[ch], m_nSecond[ch]};
        int64_t taken = 0;
        // Invalid once more than 15,552,000 seconds old: exactly 180 days still counts, one second
        // more does not.
        const QDateTime now = Clock().CurrentDateTime();
        // A date that makes no time cannot be aged, and one after today (an
        // instrument's year byte far ahead) would never age: the channel must
        // be calibrated again.
        if (!CalibrationSeconds(values, taken) || now.toSecsSinceEpoch() - taken > kCalibrationLifeSeconds ||
            QDateTime::fromSecsSinceEpoch(taken).date() > now.date())
            m_bValid[ch] = 0;
    }
    return m_bValid[ch] != 0;
}

bool CSettingsStore::IsWaterCalibrated(int ch)
{
    if (!IsChannel(ch))
        return false;
    Guard lock(m_cs);
    return m_bValid[ch] != 0;
}

double CSettingsStore::GetWaterValue(int ch)
{
    if (!IsChannel(ch))
        return -1.0;
    Guard lock(m_cs);
    return m_bValid[ch] ? m_dWater[ch] : -1.0;
}

QString CSettingsStore::GetWaterCalibrationText(int ch)
{
    Guard lock(m_cs);
    if (IsChannel(ch) && m_bValid[ch])
        return m_strTime[ch];
    return QStringLiteral("Not Calibrated");
}

bool CSettingsStore::GetWaterCalibrationDate(int ch, int32_t& year, uint8_t& month, uint8_t& day,
                                             uint8_t& hour, uint8_t& minute, uint8_t& second)
{
    if (!IsChannel(ch))
        return false;
    Guard lock(m_cs);
    if (!m_bValid[ch])
        return false;
    year = m_nYear[ch];
    month = static_cast<uint8_t>(m_nMonth[ch]);
    day = static_cast<uint8_t>(m_nDay[ch]);
    hour = static_cast<uint8_t>(m_nHour[ch]);
    minute = static_cast<uint8_t>(m_nMinute[ch]);
    second = static_cast<uint8_t>(m_nSecond[ch]);
    return true;
}

void CSettingsStore::SaveWaterCalibration(int ch, double dLevel)
{
    if (!IsChannel(ch))
        return;
    Guard lock(m_cs);
    Registry reg;
    const QString section = DeviceSection(kCalibration);
    const QDateTime now = Clock().CurrentDateTime();
    reg.WriteString(section, Key("Ch_%d_water", ch), FormatF(dLevel));
    reg.WriteString(section, Key("Ch_%d_water_time", ch), LocaleDateTimeText(now));
    const int values[6] = {now.date().year(), now.date().month(), now.date().day(),
                           now.time().hour(), now.time().minute(), now.time().second()};
    for (int i = 0; i < 6; ++i)
        reg.WriteInt(section, Key(kDateKeys[i], ch), values[i]);
}

bool CSettingsStore::GetLastOpenSavePath(QString& path)
{
    Guard lock(m_cs);
    path = Registry().GetString(kSettings, QStringLiteral("LastOpenSavePath"));
    return !path.isEmpty();
}

void CSettingsStore::SetLastOpenSavePath(const QString& path)
{
    Guard lock(m_cs);
    Registry().WriteString(kSettings, QStringLiteral("LastOpenSavePath"), path);
}

bool CSettingsStore::IsLanguageNotEnglish()
{
    Guard lock(m_cs);
    // Read-only: an ordinary user cannot write the machine-wide file, and must still get the language.
    Registry machine(RegistryScope::Machine, true);
    // A missing file or value, or one longer than 49 characters, gives true.
    if (!machine.CanOpen() || !machine.HasValue(kSettings, QStringLiteral("Language")))
        return true;
    const QString value = machine.GetString(kSettings, QStringLiteral("Language"));
    if (value.size() > kMaxLanguageLength)
        return true;
    // Only the exact lowercase "en" gives false; "EN" or "en " give true.
    return value != QLatin1String("en");
}

bool CSettingsStore::LoadNormLimit(int i, NormLimit& entry)
{
    Guard lock(m_cs);
    Registry reg;
    struct {
        const char* key;
        double* value;
    } numbers[5] = {
        {"inducer%d", &entry.dose},
        {"hiLightCnt%d", &entry.hiLightCnt},
        {"lowLightCnt%d", &entry.lowLightCnt},
        {"hiMeanRds%d", &entry.hiMeanRds},
        {"lowMeanRds%d", &entry.lowMeanRds},
    };
    for (auto& n : numbers) {
        // Keys carry the entry's index, so entry 3 reads "inducer3" and so on; the dose is stored
        // under the inducer name.
        QString text = reg.GetString(kNormLimits, Key(n.key, i));
        float f = 0.0f;
        // Each number passes through a float, so it keeps only float precision; a failure stops
        // the load with the entry partly filled.
        if (!ParseNumber(text, &f))
            return false;
        *n.value = f;
    }
    struct {
        const char* key;
        int32_t* value;
    } flags[5] = {
        {"bShowLightCnt%d", &entry.bShowLightCnt},
        {"bShowMeanRds%d", &entry.bShowMeanRds},
        {"bShowLightCntMax%d", &entry.bShowLightCntMax},
        {"bShowMeanRdsMax%d", &entry.bShowMeanRdsMax},
        {"bShowNormValue%d", &entry.bShowNormValue},
    };
    for (auto& f : flags) {
        *f.value = reg.GetInt(kNormLimits, Key(f.key, i), 2);
        // 2 is the missing marker, so a flag stored as 2 also ends the load, while
        // secNormValueTime below defaults to 2 and never fails.
        if (*f.value == 2)
            return false;
    }
    entry.secNormValueTime = reg.GetInt(kNormLimits, Key("secNormValueTime%d", i), 2);
    return true;
}

void CSettingsStore::LoadNormLimits(std::vector<NormLimit>& arr, int& bShow, uint32_t& crColour)
{
    Guard lock(m_cs);
    Registry reg;
    int nLoaded = 0;
    // Entries load from index 0 until the first one that fails, so a gap ends the list and later
    // entries are not read; arr is appended to, not cleared.
    for (int i = 0;; ++i) {
        NormLimit entry;
        if (!LoadNormLimit(i, entry))
            break;
        arr.push_back(entry);
        ++nLoaded;
    }
    bShow = reg.GetInt(kNormLimits, QStringLiteral("bShowNormLimits"), 0);
    crColour = static_cast<uint32_t>(
        reg.GetInt(kNormLimits, QStringLiteral("crColorOfNormLimits"), static_cast<int32_t>(NORM_LIMITS_DEFAULT_COLOUR)));
    if (nLoaded == 0) {
        // Checked before anything is written: a section holding any key or subsection, even a
        // damaged one, is left as it is.
        const bool bNothingStored = !reg.HasSection(kNormLimits);
        // The defaults are returned either way; when written they carry bShow 1 and the default
        // colour, while this call's bShow and crColour keep what was read above.
        arr.insert(arr.end(), std::begin(kDefaultNormLimits), std::end(kDefaultNormLimits));
        // A damaged first entry must not wipe what the user stored.
        if (bNothingStored)
            SaveNormLimits(std::vector<NormLimit>(std::begin(kDefaultNormLimits), std::end(kDefaultNormLimits)), 1,
                           NORM_LIMITS_DEFAULT_COLOUR);
    }
}

void CSettingsStore::SaveNormLimit(int i, const NormLimit& entry)
{
    Guard lock(m_cs);
    Registry reg;
    reg.WriteString(kNormLimits, Key("inducer%d", i), FormatF(entry.dose));
    reg.WriteString(kNormLimits, Key("hiLightCnt%d", i), FormatF(entry.hiLightCnt));
    reg.WriteString(kNormLimits, Key("lowLightCnt%d", i), FormatF(entry.lowLightCnt));
    reg.WriteString(kNormLimits, Key("hiMeanRds%d", i), FormatF(entry.hiMeanRds));
    reg.WriteString(kNormLimits, Key("lowMeanRds%d", i), FormatF(entry.lowMeanRds));
    reg.WriteInt(kNormLimits, Key("bShowLightCnt%d", i), entry.bShowLightCnt);
    reg.WriteInt(kNormLimits, Key("bShowMeanRds%d", i), entry.bShowMeanRds);
    reg.WriteInt(kNormLimits, Key("bShowLightCntMax%d", i), entry.bShowLightCntMax);
    reg.WriteInt(kNormLimits, Key("bShowMeanRdsMax%d", i), entry.bShowMeanRdsMax);
    reg.WriteInt(kNormLimits, Key("bShowNormValue%d", i), entry.bShowNormValue);
    reg.WriteInt(kNormLimits, Key("secNormValueTime%d", i), entry.secNormValueTime);
}

void CSettingsStore::SaveNormLimits(const std::vector<NormLimit>& arr, int bShow, uint32_t crColour)
{
    Guard lock(m_cs);
    // The old section goes first, so entries past the new count do not stay behind and get read
    // back by LoadNormLimits.
    DeleteNormLimits();
    for (size_t i = 0; i < arr.size(); ++i)
        SaveNormLimit(static_cast<int>(i), arr[i]);
    Registry reg;
    reg.WriteInt(kNormLimits, QStringLiteral("bShowNormLimits"), bShow);
    reg.WriteInt(kNormLimits, QStringLiteral("crColorOfNormLimits"), static_cast<int32_t>(crColour));
}

void CSettingsStore::DeleteNormLimits()
{
    Guard lock(m_cs);
    Registry().DeleteSection(kNormLimits);
}

} // namespace zorv
