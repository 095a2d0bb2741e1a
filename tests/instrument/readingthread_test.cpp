// Reading threads against the simulated instrument: points on the right
// channels, status bytes, unplugging, duplicate threads and shutdown.
#include "tests/support/hidlog.h"
#include "tests/support/simrig.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace zorv;
using namespace zorv::test;

namespace {

struct Fixture : SimRig {
    LogLines log;

    void Start(const QString& path, int channel, int productId = 0) { StartReading(*e, path, channel, productId); }
    bool Reading(int ch) { return e->m_device[ch].IsConnected(); }
};

} // namespace

TEST(ReadingThread, OneChannelDeviceFillsItsChannel)
{
    Fixture f;
    const QString path = f.sim.PlugOneChannel(2, 0x0232);
    f.sim.SetLight(path, 0, 1500, 40);
    f.sim.SetSerialNumber(path, 1047);
    f.e->SetStateRecording(2);
    f.Start(path, 2);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetPointCount(2) >= 12; }));
    EXPECT_TRUE(f.e->IsStateIdle(2));
    EXPECT_FALSE(f.e->IsTwoChannelMode());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.e->GetMeanLevel(2, i), 1500.0) << i;
    EXPECT_GT(f.e->GetMeanRadius(2, 11), 0.0);
    for (int ch : {0, 1, 3})
        EXPECT_EQ(f.e->GetPointCount(ch), 0);
    // Three seconds carry the whole status table.
    EXPECT_EQ(f.e->GetSerialNumber(2), 1047);
    EXPECT_EQ(f.e->GetModel(2), 232);
    // The first command switches the stirrer off.
    const auto w = f.sim.Written(path);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0], CommandReport({0, 0, 128, 0}));
    EXPECT_EQ(f.e->m_device[2].GetLostReports(), 0);
}

TEST(ReadingThread, TwoChannelDeviceFillsBothChannels)
{
    Fixture f;
    const QString path = f.sim.PlugTwoChannel();
    f.sim.SetLight(path, 0, 1000);
    f.sim.SetLight(path, 1, 3000);
    f.sim.SetFirmware(path, 2, 7);
    f.sim.SetMeasuredTemperature(path, 1, 37, true);
    f.Start(path, 0, TWO_CHANNEL_PRODUCT_ID);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetPointCount(1) >= 12; }));
    EXPECT_TRUE(f.e->IsTwoChannelMode());
    EXPECT_EQ(f.e->GetMeanLevel(0, 5), 1000.0);
    EXPECT_EQ(f.e->GetMeanLevel(1, 5), 3000.0);
    EXPECT_EQ(f.e->GetPointCount(2), 0);
    EXPECT_EQ(f.e->GetModel(0), 220);
    int major = 0, minor = 0;
    f.e->GetFirmwareVersion(0, &major, &minor);
    EXPECT_EQ(major * 10 + minor, 27);
    EXPECT_EQ(f.e->GetTemperature(1), 37);
    EXPECT_FALSE(f.e->IsTemperatureSettling(1));
    const auto w = f.sim.Written(path);
    ASSERT_GE(w.size(), 4u);
    for (uint8_t k = 0; k < 4; ++k)
        EXPECT_EQ(w[k], CommandReport({k, 0, 128, 0}));
    // The device takes up a command; its status comes back through the reports.
    f.e->SetStirringSpeed(1, 900);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetStirringSpeed(1) == 9; }));
}

TEST(ReadingThread, UnplugEndsTheThreadCleanly)
{
    Fixture f;
    const QString path = f.sim.PlugOneChannel(0);
    f.sim.SetLight(path, 0, 800);
    f.Start(path, 0);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetPointCount(0) >= 2; }));
    f.sim.Unplug(path);
    ASSERT_TRUE(WaitFor([&] { return !f.e->IsReadingThreadRunning(0) && f.e->GetReadingThreadCount() == 0; }));
    EXPECT_EQ(f.log.Count(QStringLiteral(" Open device ") + path), 1);
    EXPECT_EQ(f.log.Count(QStringLiteral(" Device disconnected ") + path), 1);
    EXPECT_EQ(f.log.Count(QStringLiteral(" Close device ") + path), 1);
    EXPECT_EQ(f.sim.OpenHandles(path), 0);
    // Curves and status keep their last values.
    const int n = f.e->GetPointCount(0);
    EXPECT_GE(n, 2);
    EXPECT_EQ(f.e->GetMeanLevel(0, n - 1), 800.0);
}

TEST(ReadingThread, DuplicateThreadLeavesTheLiveChannelAlone)
{
    Fixture f;
    const QString path = f.sim.PlugOneChannel(1);
    f.Start(path, 1);
    ASSERT_TRUE(WaitFor([&] { return f.Reading(1); }));
    f.e->SetStateRecording(1);
    f.e->MarkSettingsSent(1);

    CChannelParam dup;
    dup.nVendorId = INSTRUMENT_VENDOR_ID;
    dup.nDeviceIndex = 1;
    dup.nChannel = 1;
    dup.strDevicePath = path;
    f.e->StartReadingThread(&dup);
    ASSERT_TRUE(WaitFor([&] { return f.e->m_nRestart[1].load() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return f.e->GetReadingThreadCount() == 1; }));
    EXPECT_TRUE(f.e->IsStateRecording(1)); // no reset to idle by the duplicate
    EXPECT_EQ(f.e->GetSettingsSent(1), 1);
    EXPECT_EQ(f.sim.OpenHandles(path), 2); // one device object: read and write handle

    // The restart lets the thread survive one stop; the next stop ends it.
    f.e->StopChannelReading(1);
    ASSERT_TRUE(WaitFor([&] { return f.e->m_nRestart[1].load() == 0; }));
    EXPECT_TRUE(f.Reading(1));
    f.e->StopChannelReading(1);
    ASSERT_TRUE(WaitFor([&] { return !f.e->IsReadingThreadRunning(1); }));
    EXPECT_FALSE(f.Reading(1));
    EXPECT_EQ(f.log.Count(QStringLiteral(" Device disconnected ")), 0);
}

TEST(ReadingThread, OneChannelInstrumentFillsEveryChannel)
{
    Fixture f;
    const auto paths = f.sim.PlugOneChannelInstrument(4);
    for (int ch = 0; ch < 4; ++ch) {
        f.sim.SetLight(paths[ch], 0, 1000 * (ch + 1));
        f.Start(paths[ch], ch);
    }
    ASSERT_TRUE(WaitFor([&] {
        for (int ch = 0; ch < 4; ++ch)
            if (f.e->GetPointCount(ch) < 4)
                return false;
        return true;
    }));
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(f.e->GetMeanLevel(ch, 3), 1000.0 * (ch + 1)) << ch;
    // Commands go to each channel's own device.
    f.e->StirrerOn(2);
    EXPECT_EQ(f.sim.Written(paths[2]).back(), CommandReport({0, 0, 192, 0}));
    EXPECT_EQ(f.sim.Written(paths[1]).size(), 1u);
}

TEST(ReadingThread, OpenFailureEndsTheThreadWithNothingOpen)
{
    // A path that does not open, and devices that let the write handle open
    // but refuse the read handle: no handle stays behind to take commands,
    // and the two-channel device leaves no two-channel mode behind.
    struct Case {
        int channel;
        int productId;
        bool halfOpen;
    };
    const Case cases[] = {{3, 0, false}, {2, 0, true}, {0, TWO_CHANNEL_PRODUCT_ID, true}};
    for (const Case& c : cases) {
        Fixture f;
        QString path = QStringLiteral("/dev/hidraw-nowhere");
        if (c.halfOpen) {
            path = c.productId ? f.sim.PlugTwoChannel() : f.sim.PlugOneChannel(c.channel);
            f.sim.SetOpenLimit(path, 1);
        }
        f.e->m_nRestart[c.channel] = 2;
        f.Start(path, c.channel, c.productId);
        ASSERT_TRUE(WaitFor([&] { return f.e->GetReadingThreadCount() == 0; }));
        EXPECT_FALSE(f.e->IsReadingThreadRunning(c.channel));
        EXPECT_EQ(f.e->m_nRestart[c.channel].load(), 0);
        EXPECT_FALSE(f.e->IsTwoChannelMode());
        EXPECT_EQ(f.log.Count(QStringLiteral(" Open device ") + path), 1);
        EXPECT_EQ(f.log.Count(QStringLiteral(" Close device ")), 0);
        EXPECT_EQ(f.sim.OpenHandles(path), 0) << c.channel;
        f.e->StirrerOn(c.channel);
        EXPECT_TRUE(f.sim.Written(path).empty()) << c.channel;
    }
}

TEST(ReadingThread, TwoChannelModeEndsWithItsDevicesThread)
{
    Fixture f;
    const QString two = f.sim.PlugTwoChannel();
    f.Start(two, 0, TWO_CHANNEL_PRODUCT_ID);
    ASSERT_TRUE(WaitFor([&] { return f.Reading(0); }));
    EXPECT_TRUE(f.e->IsTwoChannelMode());
    f.sim.Unplug(two);
    ASSERT_TRUE(WaitFor([&] { return f.e->GetReadingThreadCount() == 0; }));
    EXPECT_FALSE(f.e->IsTwoChannelMode());

    // One-channel devices take channels 1 to 3: each gets its own commands and
    // shows its own status.
    std::vector<QString> paths;
    for (int ch = 1; ch < 4; ++ch) {
        paths.push_back(f.sim.PlugOneChannel(ch, 0x0230, QStringLiteral("1047K%1").arg(ch + 1)));
        f.sim.SetMeasuredTemperature(paths.back(), 0, 30 + ch, true);
        f.Start(paths.back(), ch);
    }
    ASSERT_TRUE(WaitFor([&] {
        for (int ch = 1; ch < 4; ++ch)
            if (f.e->GetTemperature(ch) != 30 + ch || f.e->GetPointCount(ch) < 1)
                return false;
        return true;
    }));
    f.e->StirrerOn(1);
    EXPECT_EQ(f.sim.Written(paths[0]).back(), CommandReport({0, 0, 192, 0}));
}

TEST(ReadingThread, ShutdownEndsEveryThread)
{
    Fixture f;
    const QString two = f.sim.PlugTwoChannel();
    const QString three = f.sim.PlugOneChannel(3);
    f.Start(two, 0, TWO_CHANNEL_PRODUCT_ID);
    f.Start(three, 3);
    // One more that still waits for its start event.
    CChannelParam waiting;
    waiting.nChannel = 2;
    waiting.nDeviceIndex = 2;
    waiting.strDevicePath = three;
    f.e->StartReadingThread(&waiting);
    ASSERT_TRUE(WaitFor([&] { return f.Reading(0) && f.Reading(3) && f.e->IsReadingThreadRunning(2); }));
    f.e->m_nRestart[0] = 5; // pending restarts do not keep a thread alive at shutdown

    f.e->StopAllReadingThreads();
    EXPECT_EQ(f.e->GetReadingThreadCount(), 0);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_FALSE(f.e->IsReadingThreadRunning(ch)) << ch;
        EXPECT_FALSE(f.Reading(ch)) << ch;
    }
    EXPECT_EQ(f.sim.OpenHandles(two), 0);
    EXPECT_EQ(f.sim.OpenHandles(three), 0);
    // No thread starts after the shutdown.
    f.Start(three, 3);
    EXPECT_EQ(f.e->GetReadingThreadCount(), 0);

    // The destructor does the same for an engine whose threads still run.
    auto e2 = std::make_unique<CMeasurementEngine>();
    CChannelParam p;
    p.nChannel = 1;
    p.nDeviceIndex = 1;
    p.strDevicePath = three;
    e2->StartChannelReading(&p);
    ASSERT_TRUE(WaitFor([&] { return e2->m_device[1].IsConnected(); }));
    e2.reset();
    EXPECT_EQ(f.sim.OpenHandles(three), 0);
}

TEST(ReadingThread, ShutdownWakesAThreadFromItsPollSleepWithinOnePoll)
{
    // On a clock that moves only when the stopping thread sleeps: the stop
    // lets the sleeping threads take each of its moves, so the clock passes
    // one poll sleep and no more before every thread has ended.
    LockstepClock clock;
    SimInstrument sim;
    auto e = std::make_unique<CMeasurementEngine>();
    const QString two = sim.PlugTwoChannel();
    const QString three = sim.PlugOneChannel(3);
    StartReading(*e, two, 0, TWO_CHANNEL_PRODUCT_ID);
    StartReading(*e, three, 3);
    for (int i = 0; i < 40 && e->GetPointCount(3) < 4; ++i)
        clock.Step(50, [&] { return e->GetReadingThreadCount(); });
    ASSERT_GE(e->GetPointCount(1), 4);
    ASSERT_GE(e->GetPointCount(3), 4);

    const int64_t t0 = clock.NowMs();
    e->StopAllReadingThreads();
    EXPECT_EQ(e->GetReadingThreadCount(), 0);
    EXPECT_EQ(sim.OpenHandles(two), 0);
    EXPECT_EQ(sim.OpenHandles(three), 0);
    EXPECT_LE(clock.NowMs() - t0, 2 * READ_POLL_MS);
}
