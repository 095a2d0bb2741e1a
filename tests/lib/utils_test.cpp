/*
 * Checks small helpers: ParseNumber reading a positive number with a point or comma, ParseDoubleC
 * reading like the C library, conversion between text and the one-byte Cyrillic code page and
 * writing it to a device, switching the interface text table, and TruncToInt clamping doubles to
 * the coordinate limit. The language test puts the default QLocale back when it ends.
 */
#include "lib/ansitext.h"
#include "lib/codepage.h"
#include "lib/parsenumber.h"
#include "lib/trunctoint.h"
#include "lib/uilanguage.h"
#include "res/texts.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zorv {
namespace {

TEST(ParseNumber, AcceptsDigitsWithPointOrComma)
{
    // after is the text once ParseNumber returns: every point or comma becomes a space, even when
    // only the part up to the second one is read, as 1.2.3 gives 1.2.
    struct Case {
        const char* text;
        float value;
        const char* after;
    } cases[] = {
        {"12", 12.0f, "12"},
        {"7", 7.0f, "7"},
        {"12,5", 12.5f, "12 5"},
        {"3,75", 3.75f, "3 75"},
        {"0.05", 0.05f, "0 05"},
        {"1,250", 1.25f, "1 250"},
        {"0.100000", 0.1f, "0 100000"},
        {"1.2.3", 1.2f, "1 2 3"},
        {".5", 0.5f, " 5"},
        {"12.", 12.0f, "12 "},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // A sentinel, so the check sees that a value was written.
        float value = -99.0f;
        EXPECT_TRUE(ParseNumber(text, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.text;
    }
}

TEST(ParseNumber, RejectsAndLeavesTextAndValueUntouched)
{
    // 1 followed by 40 zeros, like 4 followed by 38 zeros, lies above the float range.
    const std::string huge = "1" + std::string(40, '0');
    const std::vector<std::string> bads = {"", "-1", "1 5", "1e3", "12a", "+3", ".", ",,",
                                           // too large for a float
                                           "4" + std::string(38, '0'), huge, huge + ",5"};
    for (const std::string& bad : bads) {
        QString text = QString::fromStdString(bad);
        float value = -99.0f;
        EXPECT_FALSE(ParseNumber(text, &value)) << bad;
        // On rejection neither the value nor the text is touched, not even the separator.
        EXPECT_EQ(value, -99.0f) << bad;
        EXPECT_EQ(text, QString::fromStdString(bad)) << bad;
    }
}

TEST(ParseNumber, PartsOfAnyLengthAreSafe)
{
    // 150 fractional digits are accepted and read to float precision.
    QString text = QStringLiteral("1.") + QString(150, QLatin1Char('5'));
    float value = 0.0f;
    ASSERT_TRUE(ParseNumber(text, &value));
    EXPECT_FLOAT_EQ(value, 1.5555556f);

    text = QStringLiteral("0,") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    ASSERT_TRUE(ParseNumber(text, &value));
    // A value below float range is accepted and reads as zero.
    EXPECT_EQ(value, 0.0f);
}

TEST(ParseDoubleC, ReadsLikeTheCLibraryInTheCLocale)
{
    EXPECT_EQ(ParseDoubleC(QStringLiteral("1234.500000")), 1234.5);
    // Leading space, sign and exponent are read and trailing letters ignored; text with no number
    // reads as 0.
    EXPECT_EQ(ParseDoubleC(QStringLiteral(" -2.5e2xyz")), -250.0);
    EXPECT_EQ(ParseDoubleC(QStringLiteral("abc")), 0.0);
}

TEST(CodePage, CyrillicIsOneBytePerCharacter)
{
    const QString text = QStringLiteral("Привет, ёЁ №");
    const QByteArray expected("\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xA8 \xB9");
    EXPECT_EQ(ToAnsi(text), expected);
    EXPECT_EQ(FromAnsi(expected), text);
    // A character the code page lacks keeps its place as '?'.
    EXPECT_EQ(ToAnsi(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}

TEST(CodePage, EveryByteReadsAsOneCharacter)
{
    QByteArray all;
    // Every byte but zero, so the string length equals the byte count.
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString text = FromAnsi(all);
    ASSERT_EQ(text.size(), 255);
    // One byte reads as the replacement character and cannot go back, so its place is patched
    // before comparing.
    EXPECT_EQ(text[0x98 - 1], QChar(0xFFFD));
    QByteArray back = ToAnsi(text);
    back[0x98 - 1] = '\x98';
    EXPECT_EQ(back, all);
}

TEST(WriteAnsiText, WritesOneBytePerCharacterAndNoTerminator)
{
    QByteArray data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("Добавьте комментарий");
    ASSERT_TRUE(WriteAnsiText(&buffer, text));
    EXPECT_EQ(data.size(), text.size());
    EXPECT_EQ(data, ToAnsi(text));

    // Longer than 255 bytes: written whole.
    const QString longText(300, QChar(0x0416));
    data.clear();
    buffer.seek(0);
    ASSERT_TRUE(WriteAnsiText(&buffer, longText));
    // Each of the 300 characters becomes one byte; a text past 255 bytes is not cut.
    EXPECT_EQ(data, QByteArray(300, '\xC6'));
}

TEST(WriteAnsiText, FailedWriteIsReportedAndFalse)
{
    test::RecordingPrompt prompt;
    QByteArray data("x");
    QBuffer buffer(&data);
    // A read-only buffer makes the write fail.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_FALSE(WriteAnsiText(&buffer, QStringLiteral("abc")));
    // The failure shows exactly one message, captured by the recording prompt, and the buffer
    // keeps its content.
    EXPECT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(data, QByteArray("x"));
}

TEST(SetUILanguage, SelectsTheTextTable)
{
    const QLocale before;
    const std::string point = std::localeconv()->decimal_point;
    SetUILanguage(LANG_RUSSIAN, SUBLANG_NEUTRAL);
    EXPECT_TRUE(IsTextLanguageRussian());
    EXPECT_EQ(LoadText(IDS_ADD_COMMENT), QStringLiteral("Добавьте комментарий к данным"));
    SetUILanguage(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    EXPECT_FALSE(IsTextLanguageRussian());
    EXPECT_EQ(LoadText(IDS_ADD_COMMENT), QStringLiteral("Add comment"));
    // The C library's locale is left alone.
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), point);
    // Puts the default QLocale back so later tests see the one they started with.
    QLocale::setDefault(before);
}

TEST(TruncToInt, TruncatesTowardZeroAndStopsAtTheLimit)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int L = kCoordinateLimit;
    // Values from 1e9 outward stop at plus or minus the limit, 999999999.9 still truncates, and
    // NaN of either sign gives 0.
    const struct {
        double v;
        int expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {std::numeric_limits<double>::denorm_min(), 0},
        {0.999, 0},
        {-0.999, 0},
        {2.5, 2},
        {-2.5, -2},
        {999999999.9, 999999999},
        {-999999999.9, -999999999},
        {1e9, L},
        {-1e9, -L},
        {1e9 + 0.5, L},
        {2147483647.0, L},      // the largest int
        {2147483648.0, L},      // past every int
        {-2147483649.0, -L},
        {1e300, L},
        {-1e300, -L},
        {inf, L},
        {-inf, -L},
        {nan, 0},
        {-nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt(c.v), c.expected) << c.v;
}

} // namespace
} // namespace zorv
