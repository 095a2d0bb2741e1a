// The shape-factor arithmetic on phases of known levels, each of its error
// checks, its result text and the block of its records.
#include "channels/shapeevaluator.h"
#include "res/texts.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zorv {
namespace {

// NaN and infinity feed the checks that every input must be a finite number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A constant level gives that level as its phase mean. Levels below 10, and NaN, are counted as
// the floor of 10.
TEST(ShapeArithmetic, PhaseMeansOfKnownLevelsWithTheFloor)
{
    struct Case {
        const char* name;
        double level;
        double mean;
    } cases[] = {
        {"level", 800, 800},
        {"below the floor", 5, 10},
        {"not a number", kNaN, 10},
    };
    for (const Case& c : cases) {
        ShapeSmoothing s;
        const std::vector<double> light(kShapeWindowPoints, c.level);
        EXPECT_NEAR(ShapePhaseMeanOf(s, light.data(), kShapeWindowPoints), c.mean, 1e-6) << c.name;
    }

    // The still phase continues the section of the stirred one.
    ShapeSmoothing s;
    // Worked example: with a stirred mean of 800, a still mean of 1000 and water at 2000, X =
    // ln(2000/1000) = 0.693. SF = ln(1000/800) / ln(1000/2000) x 100 = 0.2231 / -0.6931 x 100 =
    // -32.19.
    const std::vector<double> on(kShapeWindowPoints, 800), off(kShapeWindowPoints, 1000);
    const double dOn = ShapePhaseMeanOf(s, on.data(), kShapeWindowPoints);
    const double dOff = ShapePhaseMeanOf(s, off.data(), kShapeWindowPoints);
    ShapeValues v;
    ASSERT_TRUE(ShapeValuesOf(dOn, dOff, 2000, v));
    EXPECT_NEAR(v.dExtinction, 0.693147, 1e-6);
    EXPECT_NEAR(v.dShapeFactor, -32.192809, 1e-5);
}

// Each case breaks exactly one input. A still mean equal to water fails because ln(1) = 0 would be
// the divisor.
TEST(ShapeArithmetic, ResultsAndEachErrorCheck)
{
    struct Case {
        const char* name;
        double on, off, water;
        bool ok;
        double extinction = 0, shapeFactor = 0;
    } cases[] = {
        // X = ln(2000 / 1000); SF = ln(1000 / 800) / ln(1000 / 2000) x 100.
        {"darker when stirred", 800, 1000, 2000, true, 0.693147, -32.192809},
        // X = ln 2.5; SF = ln 0.8 / ln 0.4 x 100.
        {"lighter when stirred", 1000, 800, 2000, true, 0.916291, 24.352920},
        {"still mean zero", 800, 0, 2000, false},
        {"water zero", 800, 1000, 0, false},
        {"stirred mean zero", 0, 1000, 2000, false},
        {"water negative", 800, 1000, -1, false},
        {"still mean equals water", 800, 2000, 2000, false},
        {"stirred mean not a number", kNaN, 1000, 2000, false},
        {"water infinite", 800, 1000, kInf, false},
    };
    for (const Case& c : cases) {
        ShapeValues v;
        ASSERT_EQ(ShapeValuesOf(c.on, c.off, c.water, v), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_NEAR(v.dExtinction, c.extinction, 1e-6) << c.name;
        EXPECT_NEAR(v.dShapeFactor, c.shapeFactor, 1e-6) << c.name;
    }
}

TEST(ShapeArithmetic, ResultQuestionInBothLanguages)
{
    // The language is saved here and restored at the end, so these checks do not change it for
    // later tests.
    const bool before = IsTextLanguageRussian();
    const ShapeValues v{-32.192809, 0.693147};
    SetTextLanguageRussian(false);
    // The two languages format differently: English has no space after "=" and puts a space before
    // "%", while Russian is the reverse; both show three decimals.
    EXPECT_EQ(ShapeResultMessage(v), QStringLiteral("Shape factor =-32.193 % \nExtinction =0.693 \nSave?"));
    SetTextLanguageRussian(true);
    EXPECT_EQ(ShapeResultMessage(v), QStringLiteral("Фактор формы = -32.193%\nКонтроль = 0.693\nСохранить?"));
    SetTextLanguageRussian(before);
}

TEST(ShapeBlock, LayoutOfATypeThreeRecord)
{
    CListDataItem r = test::MakeRecord(3, 4);
    // Stirred wait ended at second 50, the stirrer went off at 50, still wait ended at 130.
    WriteShapeBlock(r, ShapeBlockOf(50, 130, 50, {-32.25, 0.75}));
    // The six words are the stirred window 30 to 49, the still window 110 to 129, the stirrer-off
    // second 50, and 0. Each 20-point window ends one second before its phase's end, at 50 - 1 and
    // 130 - 1. The two doubles follow at byte 24, and the block is zero from byte 40 on.
    const QByteArray expected = test::Bytes()
                                    .i32(30).i32(49).i32(110).i32(129).i32(50).i32(0)
                                    .f64(-32.25).f64(0.75)
                                    .zeros(1024 - 40)
                                    .data();
    EXPECT_EQ(test::BlockBytes(r), expected);

    const ShapeBlock b = ReadShapeBlock(r);
    EXPECT_EQ(b.nOnFirst, 30);
    EXPECT_LE(b.nOnLast + 1, b.nStirrerOff);
    EXPECT_LT(b.nStirrerOff, b.nOffFirst);
    EXPECT_EQ(b.dShapeFactor, -32.25);
    EXPECT_EQ(b.dExtinction, 0.75);
    // A record without a block reads as zero.
    EXPECT_EQ(ReadShapeBlock(CListDataItem()).dShapeFactor, 0.0);
}

} // namespace
} // namespace zorv
