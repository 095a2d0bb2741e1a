/*
 * Tests the Registry key-value store against real files under a temporary folder. Each scope maps
 * to its own config file below the base folder. Strings and 32-bit integers survive a write
 * followed by a read from a fresh instance, and damaged integer text gives the caller's default.
 * Deleting a section also removes the sections nested under it, and a read-only instance refuses
 * every write. The fixture points the static base folder at a new temporary directory before each
 * test, so every Registry the test makes resolves its file inside that directory.
 */
#include "records/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zorv {
namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // SetBaseFolder is a static call, so it affects every Registry instance; TearDown resets
        // it so later tests do not write into a directory that has already been removed.
        Registry::SetBaseFolder(m_dir.path());
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    QTemporaryDir m_dir;
};

TEST_F(RegistryTest, ScopesLiveInTheBaseFolder)
{
    EXPECT_EQ(Registry::ScopeFilePath(RegistryScope::User), m_dir.filePath("user/Tarvik/zorv.conf"));
    EXPECT_EQ(Registry::ScopeFilePath(RegistryScope::Machine), m_dir.filePath("machine/Tarvik/zorv.conf"));
    Registry user;
    // No file exists before the first write, so CanOpen reports false; the write then creates the
    // user-scope file and its folders.
    EXPECT_FALSE(user.CanOpen());
    ASSERT_TRUE(user.WriteInt("Cuvettes", "RPM_0", 800));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("user/Tarvik/zorv.conf")));
    EXPECT_TRUE(user.CanOpen());
    // A value written in user scope is not visible through the machine-scope file.
    EXPECT_FALSE(Registry(RegistryScope::Machine).HasValue("Cuvettes", "RPM_0"));
}

TEST_F(RegistryTest, StringsAndIntegersRoundTrip)
{
    Registry reg;
    // Cyrillic letters, a comma and spaces are characters a config-file writer might quote or
    // escape; the value must come back unchanged.
    const QString path = QStringLiteral("/home/лаборант/data, 2026/опыт 1.qzv");
    ASSERT_TRUE(reg.WriteString("Settings", "LastOpenSavePath", path));
    ASSERT_TRUE(reg.WriteString("Calibration_ZVQ7", "Ch_0_water", "1234.500000"));
    // Leading and trailing spaces and the ';' and '=' characters must survive both the write and
    // the read.
    ASSERT_TRUE(reg.WriteString("Settings", "Padded", "  a;b=c  "));
    for (int32_t v : {0, -1, 37, INT32_MIN, INT32_MAX, int32_t(0xD3D3D3)})
        ASSERT_TRUE(reg.WriteInt("Ints", QString::number(v), v));

    Registry again; // a fresh registry reads the file
    EXPECT_EQ(again.GetString("Settings", "LastOpenSavePath"), path);
    EXPECT_EQ(again.GetString("Calibration_ZVQ7", "Ch_0_water"), "1234.500000");
    EXPECT_EQ(again.GetString("Settings", "Padded"), "  a;b=c  ");
    for (int32_t v : {0, -1, 37, INT32_MIN, INT32_MAX, int32_t(0xD3D3D3)})
        EXPECT_EQ(again.GetInt("Ints", QString::number(v), 5), v);
    EXPECT_EQ(again.GetString("Settings", "Missing", "def"), "def");
    EXPECT_EQ(again.GetInt("Settings", "Missing", 2), 2);
}

TEST_F(RegistryTest, IntegerFromDamagedTextGivesTheDefault)
{
    QDir().mkpath(m_dir.filePath("user/Tarvik"));
    QFile f(m_dir.filePath("user/Tarvik/zorv.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each line is a different kind of damage: a word, a number beyond the 32-bit range, a comma
    // list, 2^32-1, and a number padded with spaces.
    f.write("[S]\nword=abc\nhuge=99999999999\nlist=1,2\nunsigned=4294967295\nspaced= 12 \n");
    f.close();
    Registry reg;
    EXPECT_EQ(reg.GetInt("S", "word", 7), 7);
    EXPECT_EQ(reg.GetInt("S", "huge", 7), 7);
    EXPECT_EQ(reg.GetInt("S", "list", 7), 7);
    // 4294967295 is read back as the 32-bit pattern for -1 instead of falling back to the default.
    EXPECT_EQ(reg.GetInt("S", "unsigned", 7), -1);
    EXPECT_EQ(reg.GetInt("S", "spaced", 7), 12);
    EXPECT_EQ(reg.GetString("S", "list"), "1,2");
}

TEST_F(RegistryTest, DeletingASectionTakesEverythingBelowIt)
{
    Registry reg;
    reg.WriteInt("NormLimits", "bShowNormLimits", 1);
    reg.WriteInt("NormLimits/Sub", "a", 1);
    reg.WriteInt("NormLimits/Sub/Deeper", "b", 2);
    reg.WriteInt("NormLimitsOther", "c", 3);
    reg.WriteInt("Print_ZVQ1", "d", 4);
    // Subsections lists only direct children and Keys lists only the values stored directly in the
    // section.
    EXPECT_EQ(reg.Subsections("NormLimits"), QStringList{"Sub"});
    EXPECT_EQ(reg.Keys("NormLimits"), QStringList{"bShowNormLimits"});

    // NormLimitsOther shares the prefix but must survive, so deletion follows section path
    // segments rather than plain string prefixes.
    ASSERT_TRUE(reg.DeleteSection("NormLimits"));
    EXPECT_FALSE(reg.HasSection("NormLimits"));
    EXPECT_FALSE(reg.HasValue("NormLimits/Sub/Deeper", "b"));
    QStringList top = reg.Subsections(QString());
    top.sort();
    EXPECT_EQ(top, (QStringList{"NormLimitsOther", "Print_ZVQ1"}));
    // Deleting a section that never existed still reports success.
    EXPECT_TRUE(reg.DeleteSection("NeverThere"));
}

TEST_F(RegistryTest, ReadOnlyMachineScopeReadsAndNeverWrites)
{
    Registry installer(RegistryScope::Machine);
    ASSERT_TRUE(installer.WriteString("Settings", "Language", "en"));
    const QString file = Registry::ScopeFilePath(RegistryScope::Machine);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The second argument makes the instance read-only: reads work, each write or delete returns
    // false, and the file's bytes stay as they were.
    Registry machine(RegistryScope::Machine, true);
    EXPECT_TRUE(machine.CanOpen());
    EXPECT_EQ(machine.GetString("Settings", "Language"), "en");
    EXPECT_FALSE(machine.WriteString("Settings", "Language", "ru"));
    EXPECT_FALSE(machine.WriteInt("Settings", "x", 1));
    EXPECT_FALSE(machine.DeleteSection("Settings"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
} // namespace zorv
