// The indicators' colours by the channel's state, read when they paint.
#include "channels/indicatorstatic.h"
#include "instrument/measurementengine.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace zorv {
namespace {

TEST(IndicatorStatic, ColourByTemperatureAndStirring)
{
    using I = CIndicatorStatic;
    // Each row's comment names its state. In these rows a false first field makes a temperature
    // indicator white whatever the other fields say. A stirring indicator is green when the last
    // field is true and white otherwise.
    const struct {
        int nKind;
        IndicatorStatus s;
        QColor colour;
    } cases[] = {
        // Control off: white whatever the temperature says.
        {I::KIND_TEMPERATURE, {false, true, true, 43, true}, I::m_crWhite},
        {I::KIND_TEMPERATURE, {true, true, false, 30, false}, I::m_crOrange}, // settling
        {I::KIND_TEMPERATURE, {true, false, false, 37, false}, I::m_crGreen}, // set-point reached
        {I::KIND_TEMPERATURE, {true, false, true, 24, false}, I::m_crOrange}, // below 25
        {I::KIND_TEMPERATURE, {true, true, true, 43, false}, I::m_crRed},     // above 42
        {I::KIND_STIRRING, {false, false, false, 0, true}, I::m_crGreen},
        {I::KIND_STIRRING, {true, false, false, 37, false}, I::m_crWhite},
    };
    // Kind and temperature are printed so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(I::Colour(c.nKind, c.s), c.colour) << c.nKind << " " << c.s.nTemperature;
    // The exact RGB values matter because HasPixel compares painted pixels by exact equality.
    EXPECT_EQ(I::m_crGreen, QColor(0, 250, 154));
    EXPECT_EQ(I::m_crOrange, QColor(255, 140, 0));
}

// Only exact matches count, so blended edge pixels of another shade are ignored.
bool HasPixel(const QImage& img, const QColor& c)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

TEST(IndicatorStatic, PaintsTheStateOfTheMomentAndNothingWhileDisabled)
{
    auto e = std::make_unique<CMeasurementEngine>();
    CIndicatorStatic temp(2, CIndicatorStatic::KIND_TEMPERATURE, nullptr, e.get());
    temp.resize(40, 22);
    temp.setText(QStringLiteral("37"));
    EXPECT_FALSE(temp.IsColouring());
    EXPECT_FALSE(temp.CurrentColour().isValid());

    temp.SetDisabled(false);
    EXPECT_TRUE(temp.isEnabled());
    // Byte 8 holds the temperature shifted left one bit plus 0x80 when reached: (37 << 1) | 0x80 =
    // 74 + 128 = 202.
    e->m_status[2][7] = 37;                 // set-point
    e->m_status[2][8] = (37 << 1) | 0x80;   // 37 °C, reached
    EXPECT_TRUE(HasPixel(temp.grab().toImage(), CIndicatorStatic::m_crGreen));
    // The status changes under an unchanged text: the next paint shows it.
    e->m_status[2][8] = 43 << 1;
    const QImage hot = temp.grab().toImage();
    EXPECT_TRUE(HasPixel(hot, CIndicatorStatic::m_crRed));
    EXPECT_FALSE(HasPixel(hot, CIndicatorStatic::m_crGreen));

    temp.SetDisabled(true);
    EXPECT_FALSE(temp.isEnabled());
    // Once disabled, the status colour is not painted.
    EXPECT_FALSE(HasPixel(temp.grab().toImage(), CIndicatorStatic::m_crRed));
}

} // namespace
} // namespace zorv
