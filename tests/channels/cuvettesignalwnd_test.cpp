// The channel window's signal pane: what it copies from the channel, the
// status texts it writes, what it paints, and the pace of its repaints.
#include "channels/cuvettesignalwnd.h"
#include "instrument/measurementengine.h"
#include "res/texts.h"
#include "tests/channels/channelwindowtestsupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace zorv {
namespace {

// Answers the pane's queries from public fields that each test sets before painting. It also keeps
// a copy of every status-text set the pane writes, so tests can count the writes.
struct FakeHost : ICuvetteSignalHost {
    int channel = 1;
    int extensionStep = 300;
    int scrollPos = 0;
    int64_t elapsed = 0;
    bool needToDraw = false;
    bool calibrated = true;
    double checkLight = 1000;
    double checkRadius = 0.4;
    double water = 3000;
    int checkPoint = 24;
    // Holds one entry per ShowStatusTexts call, so shown.size() tells how many paints wrote
    // status.
    std::vector<SignalStatusTexts> shown;

    int GetChannel() const override { return channel; }
    int GetExtensionStep() const override { return extensionStep; }
    int GetScrollPos() const override { return scrollPos; }
    int64_t GetElapsedSeconds() const override { return elapsed; }
    bool NeedToDraw() const override { return needToDraw; }
    bool IsCalibratedMode() const override { return calibrated; }
    double GetCheckLightLevel() const override { return checkLight; }
    double GetCheckMeanRadius() const override { return checkRadius; }
    double GetWaterLevel() const override { return water; }
    int GetCheckPoint() const override { return checkPoint; }
    void ShowStatusTexts(const SignalStatusTexts& texts) override { shown.push_back(texts); }
};

// The pane is built with engine.get(), so engine must be declared before pane; members are
// initialised in declaration order. The 640×480 image gives the pixel coordinates that the axis
// test expects.
struct PaneFixture {
    std::unique_ptr<CMeasurementEngine> engine = std::make_unique<CMeasurementEngine>();
    FakeHost host;
    CCuvetteSignalWnd pane{nullptr, engine.get()};
    QImage image{640, 480, QImage::Format_RGB32};

    PaneFixture()
    {
        // The pane needs its host before any paint. Hiding it keeps it off screen until a test
        // resizes and grabs it.
        pane.Create(&host);
        pane.hide();
    }

    // Appends points as the reading thread stores them: a level that climbs
    // after the check point and a mean radius that grows with it.
    void AddPoints(int n, double light0 = 1000, double radius0 = 0.4)
    {
        const int checkPoint = host.checkPoint;
        // t(i) is zero up to the check point, then grows by a quarter per point, matching four
        // points per second. At i = checkPoint + 240, t = 60: the level is 1000 + 1500·(1 − e⁻¹) ≈
        // 1948, and the radius is 0.4·(1 + 2·(1 − e^−1.5)) ≈ 1.02.
        auto t = [checkPoint](int i) { return std::max(0, i - checkPoint) / 4.0; };
        test::AppendChannelPoints(
            *engine, host.channel, n, [&](int i) { return light0 + 1500 * (1 - std::exp(-t(i) / 60)); },
            [&](int i) { return radius0 * (1 + 2 * (1 - std::exp(-t(i) / 40))); });
    }

    void Paint()
    {
        // Any pixel that PaintInto leaves untouched stays red, so AllWhite fails.
        image.fill(Qt::red); // what an uninitialised image might hold
        pane.PaintInto(image);
    }

    // Counts pixels of exactly this colour in rows yFrom up to, but not including, yTo, across
    // every column.
    int CountPixels(QRgb colour, int yFrom, int yTo) const
    {
        int n = 0;
        for (int y = yFrom; y < yTo; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    ++n;
        return n;
    }
    bool AllWhite() const { return CountPixels(qRgb(255, 255, 255), 0, image.height()) == image.width() * image.height(); }
};

// Opaque pure blue in ARGB; curve pixels are counted only when they match it exactly.
constexpr QRgb kBlue = 0xFF0000FF;

TEST(SignalPane, WhiteWithoutCurvesUntilTheCheckPointIsCaptured)
{
    // 0 and 1 point: white, no status; from 2 points the status is written, still white.
    struct Case {
        int points;
        bool status;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{40, true}}) {
        PaneFixture f;
        f.AddPoints(c.points);
        f.Paint();
        EXPECT_TRUE(f.AllWhite()) << c.points;
        // A status write happens once per paint, and only when the channel holds at least 2
        // points.
        EXPECT_EQ(f.host.shown.size(), c.status ? 1u : 0u) << c.points;
    }
}

TEST(SignalPane, DrawsBothCurvesOnceThePointCountPassesTheCheckPoint)
{
    for (bool calibrated : {true, false}) {
        PaneFixture f;
        f.host.calibrated = calibrated;
        // With needToDraw set, axes are painted. Exactly checkPoint points do not pass the check
        // point yet, so no blue curve appears.
        f.host.needToDraw = true;
        f.AddPoints(f.host.checkPoint);
        f.Paint();
        // Axes but no curve while the count has not passed the check point.
        EXPECT_FALSE(f.AllWhite());
        EXPECT_EQ(f.CountPixels(kBlue, 0, 480), 0) << calibrated;

        // 480 more points are 120 seconds at four per second. The upper half holds the light curve
        // and the lower half the radius curve.
        f.AddPoints(4 * 120);
        f.Paint();
        EXPECT_GT(f.CountPixels(kBlue, 0, 240), 100) << calibrated;
        EXPECT_GT(f.CountPixels(kBlue, 240, 480), 100) << calibrated;
        // On screen: the same picture, copied in one piece.
        f.pane.resize(f.image.size());
        // The widget's own paint must equal the offscreen image once both are in RGB32.
        EXPECT_EQ(f.pane.grab().toImage().convertToFormat(QImage::Format_RGB32), f.image) << calibrated;
        const SignalRange light = f.pane.GetLightRange();
        const SignalRange radius = f.pane.GetRadiusRange();
        // In calibrated mode, light is in percent with a lower bound of −20 or less, and radius is
        // relative from 0. In raw mode, each upper bound must reach the engine's maximum for the
        // channel.
        if (calibrated) {
            EXPECT_GE(light.dUpper, 100);
            EXPECT_LE(light.dLower, -20);
            EXPECT_GE(radius.dUpper, 3);
            EXPECT_EQ(radius.dLower, 0);
        } else {
            EXPECT_GE(light.dUpper, f.engine->GetLightLevelMax(1));
            EXPECT_GE(radius.dUpper, f.engine->GetMeanRadiusMax(1));
        }

        // ResetRanges zeroes both ranges and also empties the copied buffer.
        f.pane.ResetRanges();
        EXPECT_EQ(f.pane.GetLightRange().dUpper, 0);
        EXPECT_EQ(f.pane.GetRadiusRange().dLower, 0);
        EXPECT_TRUE(f.pane.LightBuffer().empty());
    }
}

TEST(SignalPane, CopiesOnlyThePointsNewSinceTheLastPaint)
{
    PaneFixture f;
    f.AddPoints(100);
    f.Paint();
    ASSERT_EQ(f.pane.LightBuffer().size(), 100u);
    const double kept = f.pane.LightBuffer()[10];

    // A point already copied is not read again; the new ones are.
    f.engine->m_dLightLevel[1][10] = -1;
    f.AddPoints(20);
    f.Paint();
    ASSERT_EQ(f.pane.LightBuffer().size(), 120u);
    EXPECT_EQ(f.pane.LightBuffer()[10], kept);
    EXPECT_EQ(f.pane.LightBuffer()[115], f.engine->m_dLightLevel[1][115]);
    EXPECT_EQ(f.pane.RadiusBuffer()[119], f.engine->m_dMeanRadius[1][119]);

    // Fewer points than copied: the channel was reset, so it is copied afresh.
    f.engine->ResetChannelData(1);
    f.AddPoints(5, 2000);
    f.Paint();
    ASSERT_EQ(f.pane.LightBuffer().size(), 5u);
    EXPECT_EQ(f.pane.LightBuffer()[0], 2000);
}

TEST(SignalPane, StatusTextsOfTheChannel)
{
    // Elapsed time is shown as hh:mm:ss: 3661 s is 1 h 1 min 1 s, and negative values show as
    // zero.
    EXPECT_EQ(FormatElapsed(0), "00:00:00");
    EXPECT_EQ(FormatElapsed(3661), "01:01:01");
    EXPECT_EQ(FormatElapsed(86399), "23:59:59");
    EXPECT_EQ(FormatElapsed(-5), "00:00:00");

    struct Case {
        uint8_t temperatureByte; // measured degrees in bits 1 to 6
        uint8_t speed;
        uint8_t stirrer;
        const char* temperature;
        const char* stirring;
        int label;
    };
    // A temperature of 43 shows as ">42" and 24 shows as "<25". The speed byte times 100 gives the
    // stirring text (8 → "800"). A stirrer byte of 1 selects the "on" label.
    const Case cases[] = {
        {37 << 1, 8, 1, "37", "800", IDS_STIRRING_ON},
        {43 << 1, 12, 0, ">42", "1200", IDS_STIRRING_OFF},
        {24 << 1, 0, 0, "<25", "0", IDS_STIRRING_OFF},
    };
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        for (const Case& c : cases) {
            PaneFixture f;
            f.engine->m_status[1][8] = c.temperatureByte;
            f.engine->m_status[1][11] = c.speed;
            f.engine->m_status[1][12] = c.stirrer;
            // 754 s is 12 min 34 s, so the text is "00:12:34".
            f.host.elapsed = 754;
            f.AddPoints(10);
            f.Paint();
            ASSERT_EQ(f.host.shown.size(), 1u);
            const SignalStatusTexts& s = f.host.shown.front();
            EXPECT_EQ(s.strMeasuringTime, "00:12:34");
            EXPECT_EQ(s.strTemperature, c.temperature);
            EXPECT_EQ(s.strStirring, c.stirring);
            EXPECT_EQ(s.strStirringLabel, LoadText(c.label));
        }
    }
    // English is restored for later tests. Passing true to LoadText still returns the Russian
    // text.
    SetTextLanguageRussian(false);
    EXPECT_EQ(LoadText(IDS_STIRRING_ON, true), "Перемешивание включено");
}

TEST(SignalPane, ValueAxesRunAlongEachGraphsLeftEdge)
{
    PaneFixture f;
    f.host.needToDraw = true;
    f.AddPoints(200);
    f.Paint();
    const std::vector<SignalAxisParams>& axes = f.pane.GetValueAxes();

    // Lower graph first, along each graph's left edge from bottom to top.
    ASSERT_EQ(axes.size(), 2u);
    const SignalAxisParams& radius = axes[0];
    const SignalAxisParams& light = axes[1];
    EXPECT_EQ(radius.nLabelKind, LABEL_RELATIVE);
    EXPECT_EQ(light.nLabelKind, LABEL_PERCENT);
    // The axes use a 75 px left margin and a 30 px bottom margin. Each graph takes half of the 480
    // rows, so the graphs' bottom edges sit at 480 and 240.
    EXPECT_EQ(radius.ptStart, QPoint(75, 480 - 30));
    EXPECT_EQ(light.ptStart, QPoint(75, 240 - 30));
    EXPECT_EQ(light.ptEnd.x(), 75);
    EXPECT_EQ(light.rcGraph.right, 640 - 75);
    EXPECT_EQ(light.dUpper, f.pane.GetLightRange().dUpper);
    EXPECT_EQ(radius.dLower, 0);
}

TEST(RepaintThrottle, AtMostOneRepaintIn40Ms)
{
    RepaintThrottle t;
    EXPECT_EQ(t.DelayMs(1000), 0);
    t.Painted(1000);
    // After a paint at 1000, the throttle waits 40 at 1000, 15 at 1025 and nothing from 1040. A
    // time before the last paint (900) waits the full 40.
    const std::pair<int64_t, int> cases[] = {{1000, 40}, {1025, 15}, {1040, 0}, {5000, 0}, {900, 40}};
    for (auto [now, delay] : cases)
        EXPECT_EQ(t.DelayMs(now), delay) << now;
}

} // namespace
} // namespace zorv
