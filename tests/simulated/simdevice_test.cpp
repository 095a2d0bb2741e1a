// What the simulated devices do for the simulated program: light that follows
// the recording commands, a settling temperature, single button presses,
// unplugging and replugging on the script's times, and the event lines.
#include "tests/support/simplayer.h"
#include "tests/support/simrig.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

using namespace zorv;
using namespace zorv::test;

namespace {

struct Fixture : SimRig {
    std::mutex mx;
    QStringList events;

    Fixture()
    {
        sim.SetEventSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(mx);
            events << line;
        });
    }
    ~Fixture() { sim.SetEventSink(nullptr); }
    QStringList Events(const QString& what)
    {
        std::lock_guard<std::mutex> lock(mx);
        return events.filter(what);
    }
    // The newest point's light level once n more points have arrived.
    double LevelAfter(int ch, int n)
    {
        const int target = e->GetPointCount(ch) + n;
        EXPECT_TRUE(WaitFor([&] { return e->GetPointCount(ch) >= target; }));
        return e->GetLightLevel(ch, e->GetPointCount(ch) - 1);
    }
};

SimInstrument::LightProfile StepProfile(int baseline, int plateau)
{
    // Baseline for 10 s of the recording, then a step to the plateau.
    SimInstrument::LightProfile p;
    p.waterLevel = 50000;
    p.points = {{0, baseline, 0}, {10, baseline, 0}, {10, plateau, 0}};
    return p;
}

} // namespace

TEST(SimDevice, LightFollowsTheRecordingCommands)
{
    // Both channels of the two-channel device: the timeline of each starts at
    // its own stirrer-on and ends at its idle code.
    Fixture f;
    const QString path = f.sim.PlugTwoChannel();
    f.sim.SetLightProfile(path, 0, StepProfile(30000, 40000));
    f.sim.SetLightProfile(path, 1, StepProfile(20000, 25000));
    StartReading(*f.e, path, 0, TWO_CHANNEL_PRODUCT_ID);
    EXPECT_EQ(f.LevelAfter(0, 2), 50000.0); // water between recordings
    f.e->SetStateWaitCuvette(0);
    EXPECT_EQ(f.LevelAfter(0, 2), 50000.0);
    f.e->SetStateInitializing(0); // the plasma is in: its baseline
    EXPECT_EQ(f.LevelAfter(0, 2), 30000.0);
    EXPECT_EQ(f.LevelAfter(0, 40), 30000.0); // no timeline before the stirrer
    EXPECT_EQ(f.LevelAfter(1, 1), 50000.0);

    f.e->StirrerOn(0);
    f.e->SetStateStirring(0);
    EXPECT_EQ(f.LevelAfter(0, 20), 30000.0);
    f.e->SetStateInitializing(1);
    f.e->StirrerOn(1);
    EXPECT_EQ(f.LevelAfter(0, 30), 40000.0); // 12.5 s into channel 1's recording
    EXPECT_EQ(f.LevelAfter(1, 2), 20000.0);  // channel 2's has just begun
    EXPECT_EQ(f.LevelAfter(1, 50), 25000.0);

    f.e->SetStateIdle(0);
    EXPECT_EQ(f.LevelAfter(0, 2), 50000.0);
    EXPECT_EQ(f.LevelAfter(1, 2), 25000.0);
    EXPECT_EQ(f.Events(QStringLiteral("light-timeline-started")).size(), 2);
    EXPECT_EQ(f.Events(QStringLiteral("light-timeline-ended channel=1 ")).size(), 1);
    EXPECT_EQ(f.Events(QStringLiteral("command channel=2 bytes=1,0,192,0")).size(), 1);
    EXPECT_EQ(f.Events(QStringLiteral("device-opened channel=1,2 path=") + path).size(), 1);

    // Between two points of a timeline the light runs straight.
    const std::vector<SimInstrument::LightPoint> pts = {{0, 1000, 10}, {10, 2000, 30}};
    EXPECT_EQ(SimInstrument::LightAt(pts, -1).level, 1000);
    EXPECT_EQ(SimInstrument::LightAt(pts, 2.5).level, 1250);
    EXPECT_EQ(SimInstrument::LightAt(pts, 5).fluctuation, 20);
    EXPECT_EQ(SimInstrument::LightAt(pts, 99).level, 2000);
}

TEST(SimDevice, TemperatureSettlesOnTheSetPointInForce)
{
    Fixture f;
    const QString path = f.sim.PlugOneChannel(2);
    f.sim.SetTemperatureModel(path, 23, 37, 28); // half a degree per second
    const int64_t t0 = f.clock.NowMs();
    StartReading(*f.e, path, 2);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetPointCount(2) > 0; }));
    EXPECT_TRUE(f.e->IsTemperatureOutOfRange(2)); // below 25 at first
    ASSERT_TRUE(WaitFor([&] { return !f.e->IsTemperatureSettling(2); }));
    EXPECT_EQ(f.e->GetTemperature(2), 37);
    // Reached after 28 s, seen within the next status cycle.
    EXPECT_GE(f.clock.NowMs() - t0, 28000);
    EXPECT_LT(f.clock.NowMs() - t0, 28000 + 3500);

    f.e->SetTemperature(2, 30); // down at the same rate
    const int64_t t1 = f.clock.NowMs();
    ASSERT_TRUE(WaitFor([&] { return f.e->GetTemperatureSetPoint(2) == 30 && f.e->IsTemperatureSettling(2); }));
    ASSERT_TRUE(WaitFor([&] { return !f.e->IsTemperatureSettling(2); }));
    EXPECT_EQ(f.e->GetTemperature(2), 30);
    EXPECT_GE(f.clock.NowMs() - t1, 14000);

    f.e->TemperatureOff(2); // back to ambient, never reached
    ASSERT_TRUE(WaitFor([&] { return f.e->IsTemperatureOutOfRange(2); }));
    EXPECT_TRUE(f.e->IsTemperatureSettling(2));
    EXPECT_FALSE(f.e->IsTemperatureOn(2));
}

TEST(SimDevice, ScriptEventsOnTheirTimes)
{
    // A button press reaches the program once; an unplug ends the reading,
    // a replug lets a new thread read again while the old handle stays dead.
    Fixture f;
    SimScript script;
    ASSERT_TRUE(ParseSimScript(QStringLiteral("device one-channel 1\n"
                                              "button 1 1\nunplug 60 1\nreplug 120 all\nbutton 121 1\n"),
                               script, nullptr));
    std::vector<std::pair<QString, bool>> changes;
    SimScriptPlayer player(f.sim, script, [&](const QString& path, bool bArrival) { changes.push_back({path, bArrival}); });
    player.Start();
    const QString path = player.PathOf(script.devices[0]);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(f.sim.Status(path)[3] | (f.sim.Status(path)[4] << 8), 1047);
    StartReading(*f.e, path, 0);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetSerialNumber(0) == 1047; }));

    f.clock.Advance(1000);
    player.Tick();
    ASSERT_TRUE(WaitFor([&] { return f.e->GetButton(0) == 1; }));
    f.e->ClearButton(0);
    // Two more status cycles: the press is not repeated.
    const int n = f.e->GetPointCount(0);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetPointCount(0) >= n + 24; }));
    EXPECT_EQ(f.e->GetButton(0), 0);

    // Times run on the clock, which the reading thread moves on as well.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        while (!done()) {
            f.clock.Advance(100);
            player.Tick();
        }
    };
    auto stale = f.sim.Open(path);
    tickUntil([&] { return !changes.empty(); });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(path, false));
    ASSERT_TRUE(WaitFor([&] { return f.e->GetReadingThreadCount() == 0; }));
    uint8_t buf[65];
    EXPECT_EQ(stale->Read(buf, 65), -1);

    tickUntil([&] { return changes.size() == 2; });
    EXPECT_EQ(changes[1], std::make_pair(path, true));
    EXPECT_EQ(stale->Read(buf, 65), -1);
    StartReading(*f.e, path, 0);
    tickUntil([&] { return player.IsFinished(); });
    ASSERT_TRUE(WaitFor([&] { return f.e->GetButton(0) == 2; }));
    EXPECT_TRUE(player.IsFinished());
    EXPECT_EQ(f.Events(QStringLiteral("device-unplugged channel=1")).size(), 1);
    EXPECT_EQ(f.Events(QStringLiteral("device-plugged channel=1")).size(), 2);
    EXPECT_EQ(f.Events(QStringLiteral("button channel=1 press=")).size(), 2);
}
