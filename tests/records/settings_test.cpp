/*
 * Tests CSettingsStore, which keeps instrument profile values, water calibrations, norm limits and
 * the program language in Registry files, with dates taken from a test clock. The fixture points
 * the Registry at a temporary folder and sets the clock to 2026-01-15 10:00, and each test then
 * checks through a separate user-scope Registry what the store wrote. Profile sections gain a
 * serial suffix once an instrument is set. A calibration expires after 180 days and can be adopted
 * from a status row supplied by the instrument. Norm limits load entry by entry until the first
 * bad one. The last test reruns itself in child processes under several system locales.
 */
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/support/sanitizers.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace zorv {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Registry::SetBaseFolder(m_dir.path());
        // A fixed starting time makes every calibration age and stored date in these tests exact.
        m_clock.SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    // Writes raw text into the machine-scope file without going through Registry, so the store's
    // parsing of a hand-made file can be tested.
    void WriteMachineFile(const QByteArray& text)
    {
        QDir().mkpath(m_dir.filePath("machine/Tarvik"));
        QFile f(m_dir.filePath("machine/Tarvik/zorv.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir m_dir;
    test::TestClock m_clock;
    CSettingsStore m_store;
    // A default, user-scope Registry used to inspect and damage what the store writes.
    Registry m_reg;
};

// Each entry has a section and a printf-style key name; keys containing %d take the channel
// number.
const ProfileKey kTableKeys[] = {
    profile::RecordLen, profile::SndSgnlTime, profile::Randomization, profile::RPM,
    profile::Temperature, profile::TemperatureOff, profile::SlopeHalfInterval,
    profile::FirstSlopeHalfInterval, profile::SecondSlopeHalfInterval, profile::CounterCoef,
};

TEST_F(SettingsTest, EveryTableKeyHasItsDefaultAndRoundTripsUnderTheInstrumentSuffix)
{
    // Defaults, listed in the same order as kTableKeys.
    const int defaults[] = {300, 10, 6, 800, 37, 0, 10, 10, 3, 0};
    for (int k = 0; k < 10; ++k)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(m_store.GetDeviceProfileInt(kTableKeys[k], ch), defaults[k]) << kTableKeys[k].key;

    // No instrument yet: the base names.
    ASSERT_TRUE(m_store.WriteDeviceProfileInt(profile::RPM, 2, 1200));
    // Before a serial is set, values go to the unsuffixed section, here Cuvettes/RPM_2.
    EXPECT_EQ(m_reg.GetInt("Cuvettes", "RPM_2", -5), 1200);

    m_store.SetDeviceSerial(1234);
    EXPECT_EQ(m_store.GetDeviceSuffix(), "_ZVQ1234");
    // The suffixed section is still empty, so RPM reads the default 800 rather than the 1200
    // stored under the base name.
    EXPECT_EQ(m_store.GetDeviceProfileInt(profile::RPM, 2), 800);
    for (int k = 0; k < 10; ++k)
        for (int ch = 0; ch < 4; ++ch)
            ASSERT_TRUE(m_store.WriteDeviceProfileInt(kTableKeys[k], ch, 1000 + 10 * k + ch));
    for (int k = 0; k < 10; ++k)
        for (int ch = 0; ch < 4; ++ch) {
            const QString section = QString::fromLatin1(kTableKeys[k].section) + "_ZVQ1234";
            const QString key = QString::asprintf(kTableKeys[k].key, ch);
            // A key without a channel keeps the last value written.
            const bool bPerChannel = QString::fromLatin1(kTableKeys[k].key).contains("%d");
            // A key without %d is written four times, once per channel from 0 to 3, so it holds
            // the last write; for k=1 that is 1000+10+3 = 1013 on every channel.
            const int expected = 1000 + 10 * k + (bPerChannel ? ch : 3);
            EXPECT_EQ(m_reg.GetInt(section, key, -5), expected) << key.toStdString();
            EXPECT_EQ(m_store.GetDeviceProfileInt(kTableKeys[k], ch), expected) << key.toStdString();
        }
    // Writes made under the suffix leave the unsuffixed section untouched.
    EXPECT_EQ(m_reg.GetInt("Cuvettes", "RPM_2", -5), 1200);

    // String values also go to the suffixed section, here Print_ZVQ1234.
    ASSERT_TRUE(m_store.WriteDeviceProfileString("Print", "Header", "Заголовок, 1"));
    EXPECT_EQ(m_reg.GetString("Print_ZVQ1234", "Header"), "Заголовок, 1");
    EXPECT_EQ(m_store.GetDeviceProfileString("Print", "Header"), "Заголовок, 1");

    QString path;
    // Before any path has been saved, the getter returns false.
    EXPECT_FALSE(m_store.GetLastOpenSavePath(path));
    m_store.SetLastOpenSavePath("/home/u/Документы/zorv/Noname.qzv");
    ASSERT_TRUE(m_store.GetLastOpenSavePath(path));
    EXPECT_EQ(path, "/home/u/Документы/zorv/Noname.qzv");
    EXPECT_EQ(m_reg.GetString("Settings", "LastOpenSavePath"), path);
}

TEST_F(SettingsTest, CalibrationIsValidForExactly180Days)
{
    m_store.SetDeviceSerial(77);
    m_store.SaveWaterCalibration(1, 2345.25);
    // The value is stored as text with six decimals, next to a separate date-time entry.
    EXPECT_EQ(m_reg.GetString("Calibration_ZVQ77", "Ch_1_water"), "2345.250000");
    EXPECT_FALSE(m_reg.GetString("Calibration_ZVQ77", "Ch_1_water_time").isEmpty());
    // Saving writes only to the Registry; the store's in-memory state changes only when a
    // calibration is loaded.
    EXPECT_FALSE(m_store.IsWaterCalibrated(1)); // only a load changes the store

    // Exactly 180 days: 180*86400*1000 = 15,552,000,000 ms, which is still valid.
    m_clock.Advance(180LL * 86400 * 1000);
    ASSERT_TRUE(m_store.LoadWaterCalibration(1));
    EXPECT_TRUE(m_store.IsWaterCalibrated(1));
    EXPECT_EQ(m_store.GetWaterValue(1), 2345.25);
    EXPECT_EQ(m_store.GetWaterCalibrationText(1), m_reg.GetString("Calibration_ZVQ77", "Ch_1_water_time"));
    int32_t y = 0;
    uint8_t mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_TRUE(m_store.GetWaterCalibrationDate(1, y, mo, d, h, mi, s));
    EXPECT_EQ(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));

    // One second past the limit makes the calibration invalid; the value then reads -1.0 and the
    // text reads "Not Calibrated".
    m_clock.Advance(1000);
    EXPECT_FALSE(m_store.LoadWaterCalibration(1));
    EXPECT_EQ(m_store.GetWaterValue(1), -1.0);
    EXPECT_EQ(m_store.GetWaterCalibrationText(1), "Not Calibrated");
    EXPECT_FALSE(m_store.GetWaterCalibrationDate(1, y, mo, d, h, mi, s));
}

TEST_F(SettingsTest, EachChannelKeepsItsOwnCalibrationDate)
{
    // No serial is set here, so these records live in the unsuffixed Calibration section.
    m_store.SaveWaterCalibration(0, 100.0);
    // 3 days plus 3723 s (1 h 2 min 3 s) moves the clock to 2026-01-18 11:02:03, the date expected
    // for channel 2.
    m_clock.Advance(3LL * 86400 * 1000 + 3723 * 1000);
    m_store.SaveWaterCalibration(2, 200.0);
    ASSERT_TRUE(m_store.LoadWaterCalibration(0));
    ASSERT_TRUE(m_store.LoadWaterCalibration(2));

    int32_t y = 0;
    uint8_t mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_TRUE(m_store.GetWaterCalibrationDate(0, y, mo, d, h, mi, s));
    EXPECT_EQ(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    ASSERT_TRUE(m_store.GetWaterCalibrationDate(2, y, mo, d, h, mi, s));
    EXPECT_EQ(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QDateTime(QDate(2026, 1, 18), QTime(11, 2, 3)));
}

TEST_F(SettingsTest, IncompleteOrDamagedCalibrationIsNotCalibrated)
{
    struct Case {
        const char* missing;
        const char* damaged;
    } cases[] = {{"Ch_0_water_day", nullptr}, {"Ch_0_water_time", nullptr}, {nullptr, "Ch_0_water_month"}};
    for (const Case& c : cases) {
        // Saving again at the start of each case restores a complete record before the next part
        // is removed or damaged.
        m_store.SaveWaterCalibration(0, 1234.0);
        if (c.missing)
            m_reg.DeleteValue("Calibration", c.missing);
        if (c.damaged)
            m_reg.WriteString("Calibration", c.damaged, "xii");
        EXPECT_FALSE(m_store.LoadWaterCalibration(0));
        EXPECT_EQ(m_store.GetWaterValue(0), -1.0);
        EXPECT_EQ(m_store.GetWaterCalibrationText(0), "Not Calibrated");
    }
}

TEST_F(SettingsTest, CalibrationHeldByTheInstrumentIsAdopted)
{
    uint8_t row[256] = {};
    // The status source supplies a 256-byte row for channel 0 only; every other channel gets null.
    m_store.SetStatusSource([&](int ch) -> const uint8_t* { return ch == 0 ? row : nullptr; });

    // Nothing held: nothing written.
    EXPECT_FALSE(m_store.LoadWaterCalibration(0));
    // With an all-zero row nothing is adopted, and no Calibration section is created.
    EXPECT_FALSE(m_reg.HasSection("Calibration"));

    // Bytes 24 and 25 form the little-endian value 0x2710 = 10000. Byte 26 is the year after 2000,
    // and byte 27 is the month. The day and time come from the clock, which gives 2025-12-15
    // 10:00.
    row[24] = 0x10;
    row[25] = 0x27;
    row[26] = 25;
    row[27] = 12;
    ASSERT_TRUE(m_store.LoadWaterCalibration(0));
    EXPECT_EQ(m_reg.GetString("Calibration", "Ch_0_water"), "10000.000000");
    EXPECT_EQ(m_store.GetWaterValue(0), 10000.0);
    int32_t y = 0;
    uint8_t mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_TRUE(m_store.GetWaterCalibrationDate(0, y, mo, d, h, mi, s));
    EXPECT_EQ(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QDateTime(QDate(2025, 12, 15), QTime(10, 0, 0)));

    // 2021-03 is far older than 180 days.
    m_reg.DeleteSection("Calibration");
    row[26] = 21;
    row[27] = 3;
    // A 2021 date is adopted and stored, but it is too old, so the load still fails.
    EXPECT_FALSE(m_store.LoadWaterCalibration(0));
    EXPECT_EQ(m_reg.GetInt("Calibration", "Ch_0_water_year", -1), 2021);
    EXPECT_EQ(m_reg.GetInt("Calibration", "Ch_0_water_month", -1), 3);
    EXPECT_EQ(m_reg.GetInt("Calibration", "Ch_0_water_day", -1), 15);
}

// The instrument's month with today's day: the 31st of a short month carries
// over into the next one, as local time is built from its parts.
TEST_F(SettingsTest, AdoptedCalibrationOnTheLastDayOfAMonthIsAged)
{
    // On March 31, month 2 from the instrument gives the stored parts 2026-02-31. Local time built
    // from those parts rolls over to March 3.
    m_clock.SetDateTime(QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0)));
    uint8_t row[256] = {};
    row[24] = 0x10;
    row[25] = 0x27;
    row[26] = 26;
    row[27] = 2;
    m_store.SetStatusSource([&](int) -> const uint8_t* { return row; });
    ASSERT_TRUE(m_store.LoadWaterCalibration(1));
    int32_t y = 0;
    uint8_t mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_TRUE(m_store.GetWaterCalibrationDate(1, y, mo, d, h, mi, s));
    EXPECT_EQ((std::vector<int>{y, mo, d, h}), (std::vector<int>{2026, 2, 31, 10}));

    // Taken on March 3: valid until 180 days after that.
    m_clock.SetDateTime(QDateTime(QDate(2026, 3, 3), QTime(10, 0, 0)).addSecs(180LL * 86400));
    EXPECT_TRUE(m_store.LoadWaterCalibration(1));
    m_clock.Advance(1000);
    EXPECT_FALSE(m_store.LoadWaterCalibration(1));
}

TEST_F(SettingsTest, CalibrationDatedAfterTodayIsNotCalibrated)
{
    uint8_t row[256] = {};
    row[24] = 0x10;
    row[25] = 0x27;
    // Month 1 and today's day and time from the clock give January 15 10:00 in whatever year byte
    // 26 holds.
    row[27] = 1;
    m_store.SetStatusSource([&](int) -> const uint8_t* { return row; });
    const struct {
        int nYearByte;         // the instrument's year, 2000 + this
        qint64 nClockSecs;     // then the clock moves by this
        bool bValid;
    } cases[] = {
        {99, 0, false},         // 2099-01-15: years ahead
        {26, -86400, false},    // taken today, the clock set back a day
        {26, -3600, true},      // taken an hour ahead, still today
        {26, 0, true},
    };
    for (const auto& c : cases) {
        // The trace number combines both inputs; for example 26*1000000-3600 gives 25996400.
        SCOPED_TRACE(c.nYearByte * 1000000LL + c.nClockSecs);
        m_clock.SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
        // Removing the stored record makes each case adopt the instrument's calibration again.
        m_reg.DeleteSection("Calibration");
        row[26] = uint8_t(c.nYearByte);
        // This first load only adopts and stores the date, so its result is not checked.
        m_store.LoadWaterCalibration(2); // adopts the instrument's, dated now in its year
        m_clock.Advance(c.nClockSecs * 1000);
        EXPECT_EQ(m_store.LoadWaterCalibration(2), c.bValid);
        EXPECT_EQ(m_store.IsWaterCalibrated(2), c.bValid);
    }
}

TEST_F(SettingsTest, LanguageComesFromTheMachineWideValue)
{
    // With no machine file and no value, the language counts as not English.
    EXPECT_TRUE(m_store.IsLanguageNotEnglish()); // no file
    Registry installer(RegistryScope::Machine);
    installer.WriteString("Other", "Language", "en");
    // A Language value in a section other than Settings is ignored.
    EXPECT_TRUE(m_store.IsLanguageNotEnglish()); // no such value
    struct Case {
        const char* value;
        bool russian;
    } cases[] = {{"en", false}, {"EN", true}, {"ru", true}, {"", true}, {"en ", true}, {"en", false}};
    for (const Case& c : cases) {
        installer.WriteString("Settings", "Language", c.value);
        EXPECT_EQ(m_store.IsLanguageNotEnglish(), c.russian) << c.value;
    }
}

// An ordinary user reads a file that only the administrator may write.
TEST_F(SettingsTest, LanguageIsReadFromAReadOnlyFile)
{
    WriteMachineFile("[Settings]\nLanguage=en\n");
    const QString file = m_dir.filePath("machine/Tarvik/zorv.conf");
    // The file is made read-only for everyone; the store must still read it and must leave its
    // bytes unchanged.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(m_store.IsLanguageNotEnglish());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Settings]\nLanguage=en\n"));
}

// Expected floating values are passed through float first, because the loaded values carry only
// float precision; for example, 0.1 loads as double(0.1f).
void ExpectEntry(const NormLimit& a, const NormLimit& b)
{
    EXPECT_EQ(a.dose, double(float(b.dose)));
    EXPECT_EQ(a.lowMeanRds, double(float(b.lowMeanRds)));
    EXPECT_EQ(a.hiMeanRds, double(float(b.hiMeanRds)));
    EXPECT_EQ(a.lowLightCnt, double(float(b.lowLightCnt)));
    EXPECT_EQ(a.hiLightCnt, double(float(b.hiLightCnt)));
    EXPECT_EQ(a.bShowLightCnt, b.bShowLightCnt);
    EXPECT_EQ(a.bShowMeanRds, b.bShowMeanRds);
    EXPECT_EQ(a.bShowLightCntMax, b.bShowLightCntMax);
    EXPECT_EQ(a.bShowMeanRdsMax, b.bShowMeanRdsMax);
    EXPECT_EQ(a.bShowNormValue, b.bShowNormValue);
    EXPECT_EQ(a.secNormValueTime, b.secNormValueTime);
}

TEST_F(SettingsTest, FirstStartStoresTheDefaultNormLimits)
{
    std::vector<NormLimit> arr;
    int bShow = -1;
    uint32_t colour = 0;
    // With nothing stored, the four defaults are returned and written to the store. This call
    // reports bShow as 0 but writes bShowNormLimits as 1.
    m_store.LoadNormLimits(arr, bShow, colour);
    ASSERT_EQ(arr.size(), 4u);
    EXPECT_EQ(bShow, 0);
    EXPECT_EQ(colour, 0xD3D3D3u);
    ExpectEntry(arr[2], NormLimit{1.0, 1.5, 5.5, 5.0, 25.0, 1, 1, 0, 0, 1, 240});
    EXPECT_EQ(m_reg.GetString("NormLimits", "inducer1"), "0.100000");
    EXPECT_EQ(m_reg.GetInt("NormLimits", "bShowNormLimits", -1), 1);

    std::vector<NormLimit> again;
    m_store.LoadNormLimits(again, bShow, colour);
    ASSERT_EQ(again.size(), 4u);
    // The second load reads back the 1 that the first load wrote.
    EXPECT_EQ(bShow, 1);
    for (size_t i = 0; i < 4; ++i)
        ExpectEntry(again[i], arr[i]);
    EXPECT_EQ(again[1].dose, double(0.1f));
}

TEST_F(SettingsTest, NormLimitsRoundTripAndStopAtTheFirstBadEntry)
{
    const std::vector<NormLimit> saved = {
        {0.5, 1.25, 2.5, 3.0, 40.0, 1, 0, 1, 0, 1, 90},
        {2.0, 1.0, 6.0, 10.0, 80.0, 0, 1, 0, 1, 0, 300},
        {7.0, 1.0, 6.0, 10.0, 80.0, 1, 1, 1, 1, 1, 60},
        {9.0, 1.0, 6.0, 10.0, 80.0, 1, 1, 1, 1, 1, 60},
    };
    m_store.SaveNormLimits(saved, 1, 0x00FF8040);
    std::vector<NormLimit> arr;
    int bShow = 0;
    uint32_t colour = 0;
    m_store.LoadNormLimits(arr, bShow, colour);
    ASSERT_EQ(arr.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        ExpectEntry(arr[i], saved[i]);
    EXPECT_EQ(bShow, 1);
    EXPECT_EQ(colour, 0x00FF8040u);

    // Entry 2 gone: 0 and 1 load; saving them drops entry 3 from the store.
    m_reg.DeleteValue("NormLimits", "bShowMeanRdsMax2");
    arr.clear();
    m_store.LoadNormLimits(arr, bShow, colour);
    ASSERT_EQ(arr.size(), 2u);
    m_store.SaveNormLimits(arr, bShow, colour);
    EXPECT_FALSE(m_reg.HasValue("NormLimits", "inducer3"));

    // A negative bound is unreadable.
    m_reg.WriteString("NormLimits", "hiLightCnt1", "-1.000000");
    arr.clear();
    m_store.LoadNormLimits(arr, bShow, colour);
    EXPECT_EQ(arr.size(), 1u);
    NormLimit entry;
    EXPECT_FALSE(m_store.LoadNormLimit(1, entry));
}

TEST_F(SettingsTest, UnreadableFirstNormLimitKeepsTheStoredSet)
{
    const std::vector<NormLimit> saved = {
        {0.5, 1.25, 2.5, 3.0, 40.0, 1, 0, 1, 0, 1, 90},
        {2.0, 1.0, 6.0, 10.0, 80.0, 0, 1, 0, 1, 0, 300},
    };
    m_store.SaveNormLimits(saved, 1, 0x123456);
    // An unreadable first entry makes the store fall back to the defaults, while the stored keys,
    // show flag and colour stay as they were.
    m_reg.WriteString("NormLimits", "inducer0", "abc");

    std::vector<NormLimit> arr;
    int bShow = 0;
    uint32_t colour = 0;
    m_store.LoadNormLimits(arr, bShow, colour);
    ASSERT_EQ(arr.size(), 4u); // the defaults, for this run only
    ExpectEntry(arr[3], NormLimit{5.0, 1.5, 5.5, 25.0, 70.0, 1, 0, 1, 0, 1, 240});
    EXPECT_EQ(bShow, 1);
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(m_reg.GetString("NormLimits", "inducer0"), "abc");
    EXPECT_EQ(m_reg.GetString("NormLimits", "inducer1"), "2.000000");
    EXPECT_EQ(m_reg.GetInt("NormLimits", "secNormValueTime1", -1), 300);
}

// Numbers in the profile are the C locale's, whatever the user's locale.
TEST_F(SettingsTest, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    const QLocale qtBefore;
    // Both the Qt default locale and the C library locale are switched to ones that use a decimal
    // comma, then restored at the end of the test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    bool bCommaLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "ru_RU.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") {
            bCommaLocale = true;
            break;
        }

    m_store.SaveWaterCalibration(3, 1234.5);
    m_store.SaveNormLimits({{0.1, 1.5, 5.5, 25.0, 70.0, 1, 0, 1, 0, 1, 240}}, 1, 0xD3D3D3);
    // The numbers are still written with a point and parse back exactly.
    EXPECT_EQ(m_reg.GetString("Calibration", "Ch_3_water"), "1234.500000");
    EXPECT_EQ(m_reg.GetString("NormLimits", "lowMeanRds0"), "1.500000");
    ASSERT_TRUE(m_store.LoadWaterCalibration(3));
    EXPECT_EQ(m_store.GetWaterValue(3), 1234.5);
    NormLimit entry;
    ASSERT_TRUE(m_store.LoadNormLimit(0, entry));
    EXPECT_EQ(entry.lowMeanRds, 1.5);

    std::setlocale(LC_ALL, cBefore.c_str());
    QLocale::setDefault(qtBefore);
    if (!bCommaLocale)
        GTEST_SKIP() << "no C library locale with a decimal comma here; the Qt locale part ran";
}

// A record's date is written in the form of the program's language with its
// date in the first ten characters, whatever locale the machine is set to;
// only the water-calibration text follows the machine. The system locale is
// read once per process, so each locale runs in a child of this test.
TEST(RecordDateTest, InTheProgramsLanguageWhateverTheMachinesLocale)
{
    // The variable is set only in a child started by this test; the parent goes on to the loop
    // below.
    const QString childLocale = qEnvironmentVariable("ZORV_TEST_DATE_LOCALE");
    if (!childLocale.isEmpty()) {
        // The machine's locale is really in effect.
        EXPECT_EQ(QLocale::system().name().toStdString(), childLocale.section(QLatin1Char('.'), 0, 0).toStdString());
        const QDate day(2026, 12, 16);
        const struct {
            QTime time;
            const char *russian, *english;
        } cases[] = {
            {QTime(16, 46, 59), "16.12.2026 16:46:59", "12/16/2026 4:46:59 PM"},
            {QTime(9, 5, 7), "16.12.2026 09:05:07", "12/16/2026 9:05:07 AM"},
            {QTime(0, 0, 0), "16.12.2026 00:00:00", "12/16/2026 12:00:00 AM"},
            {QTime(12, 30, 0), "16.12.2026 12:30:00", "12/16/2026 12:30:00 PM"},
        };
        for (const auto& c : cases) {
            // Russian uses dd.MM.yyyy with a 24-hour time. English uses MM/dd/yyyy with a 12-hour
            // clock, an unpadded hour, and midnight shown as 12 AM.
            SetTextLanguageRussian(true);
            EXPECT_EQ(RecordDateText(QDateTime(day, c.time)).toStdString(), c.russian);
            SetTextLanguageRussian(false);
            EXPECT_EQ(RecordDateText(QDateTime(day, c.time)).toStdString(), c.english);
        }
        SetTextLanguageRussian(true);
        EXPECT_EQ(RecordDateText(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))).left(10).toStdString(), "05.03.2026");
        SetTextLanguageRussian(false);
        EXPECT_EQ(RecordDateText(QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))).left(10).toStdString(), "03/05/2026");
        // Only LocaleDateTimeText follows the machine: it starts with the system's short date
        // followed by a space.
        const QString machineDate = QLocale::system().toString(day, QLocale::ShortFormat);
        EXPECT_TRUE(LocaleDateTimeText(QDateTime(day, QTime(16, 46, 59))).startsWith(machineDate + u' '))
            << LocaleDateTimeText(QDateTime(day, QTime(16, 46, 59))).toStdString();
        return;
    }
    // QProcess starts the children with a clone that ThreadSanitizer's runtime
    // cannot follow.
    if (test::kThreadSanitizer)
        GTEST_SKIP() << "ThreadSanitizer cannot follow QProcess starting a program";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Builds the suite.name filter, so each child runs just this test.
    const QString self = QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
    // German writes "16.12.26"; the C locale "16 Dec 2026"; Britain "16/12/2026".
    for (const char* locale : {"de_DE.UTF-8", "C", "en_GB.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL, LC_TIME and LANG are all set, so every source the system locale is read from
        // agrees.
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
            env.insert(QString::fromLatin1(name), QString::fromLatin1(locale));
        env.insert(QStringLiteral("ZORV_TEST_DATE_LOCALE"), QString::fromLatin1(locale));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + self});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        // A child that skipped or matched no test prints a different summary, so this check fails
        // for it too.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    }
}

} // namespace
} // namespace zorv
