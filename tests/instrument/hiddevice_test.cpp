// The device object over the system's HID access and over the simulated
// instrument: opening, polling, disconnects and the dated lines.
#include "instrument/hidapibackend.h"
#include "instrument/hiddevice.h"
#include "tests/support/siminstrument.h"
#include "tests/support/hidlog.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <mutex>
#include <thread>
#include <vector>

using namespace zorv;
using namespace zorv::test;

TEST(HidapiBackend, EnumerationOfThisMachineListsEachPathOnce)
{
    HidapiBackend backend;
    const auto entries = backend.Enumerate();
    QSet<QString> paths;
    for (const HidDeviceEntry& e : entries) {
        EXPECT_FALSE(paths.contains(e.path)) << e.path.toStdString();
        paths.insert(e.path);
    }
    std::vector<CHidDeviceInfo> infos;
    EnumerateHidDevices(infos);
    EXPECT_EQ(infos.size(), entries.size());
}

// The supervision enumerates on the user-interface thread while reading threads
// open their devices: the library's process-wide state must not be shared unguarded.
TEST(HidapiBackend, EnumerationFromSeveralThreadsAtOnce)
{
    HidapiBackend backend;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&backend] {
            for (int i = 0; i < 2000; ++i)
                backend.Enumerate();
        });
    for (std::thread& t : threads)
        t.join();
}

TEST(HidapiBackend, BadPathsFailCleanly)
{
    HidapiBackend backend;
    EXPECT_EQ(backend.Open(QStringLiteral("/dev/hidraw-nowhere")), nullptr);
    EXPECT_EQ(backend.Open(QStringLiteral("/etc/hostname")), nullptr);
    EXPECT_EQ(backend.Open(QStringLiteral("/dev/null")), nullptr);
    EXPECT_EQ(backend.Open(QStringLiteral("/dev")), nullptr);

    LogLines log;
    CHidDevice dev;
    EXPECT_FALSE(dev.Open(QString(), 256));
    EXPECT_TRUE(log.lines.isEmpty()); // an empty path writes no line
    EXPECT_FALSE(dev.Open(QStringLiteral("/dev/hidraw-nowhere"), 256));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral(" Open device /dev/hidraw-nowhere")));
    EXPECT_FALSE(dev.IsConnected());
    EXPECT_EQ(dev.PollRead(), 0);
    const uint8_t cmd[4] = {0, 0, 128, 0};
    dev.WriteReport(cmd); // dropped
    dev.Close();
    EXPECT_EQ(log.lines.size(), 1); // nothing was open, nothing to close
}

TEST(HidapiBackend, ReportIdsFromTheDescriptor)
{
    struct Case {
        std::vector<uint8_t> desc;
        bool numbered;
    };
    const Case cases[] = {
        // vendor page, 64-byte input and output reports, no report id
        {{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09,
          0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0},
         false},
        {{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xC0}, true},
        // a Report ID byte inside a long item's data does not count
        {{0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        // the data of a 4-byte item is skipped whole
        {{0x27, 0x85, 0x85, 0x85, 0x85, 0xC0}, false},
        {{0x85}, true},
        {{0xFE}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportDescriptorHasReportIds(c.desc.data(), static_cast<int>(c.desc.size())), c.numbered);
}

TEST(HidDevice, PollTakesWaitingReportsAndSeesTheDisconnectOnce)
{
    TestClock clock;
    SimInstrument sim;
    LogLines log;
    const QString path = sim.PlugOneChannel(0);
    sim.SetAutoReports(path, false);
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(path, 4));
    EXPECT_EQ(dev.PollRead(), 0); // pending

    for (int i = 0; i < 6; ++i)
        sim.QueueReport(path, MakeReport(static_cast<uint8_t>(i), 0x40, {1, 2, 3}));
    ASSERT_EQ(dev.PollRead(), 4 * 65); // as many as the buffer holds
    EXPECT_EQ(dev.GetInputBuffer()[3 * 65 + 1], 3);
    EXPECT_EQ(dev.GetInputBuffer()[3 * 65 + 3], 3);
    EXPECT_EQ(dev.PollRead(), 4 * 65); // completed until the next read starts
    dev.StartRead();
    ASSERT_EQ(dev.PollRead(), 2 * 65);
    EXPECT_EQ(dev.GetInputBuffer()[65 + 1], 5);
    dev.StartRead();

    sim.Unplug(path);
    EXPECT_EQ(dev.PollRead(), 0);
    EXPECT_FALSE(dev.IsConnected());
    EXPECT_EQ(dev.PollRead(), 0);
    EXPECT_EQ(log.lines.filter(QStringLiteral(" Device disconnected ") + path).size(), 1);
    dev.Close();
    EXPECT_EQ(log.lines.filter(QStringLiteral(" Close device ") + path).size(), 1);
    EXPECT_EQ(sim.OpenHandles(path), 0);
}

TEST(HidDevice, StalledWriteIsDropped)
{
    TestClock clock;
    SimInstrument sim;
    LogLines log;
    const QString path = sim.PlugOneChannel(0);
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(path, 4));
    sim.SetWriteStalls(path, true);
    const uint8_t cmd[4] = {0, 37, 0, 0};
    dev.WriteReport(cmd); // returns once its time-out has passed on the clock
    EXPECT_TRUE(sim.Written(path).empty());
    EXPECT_TRUE(dev.IsConnected());
    sim.SetWriteStalls(path, false);
    dev.WriteReport(cmd);
    EXPECT_EQ(sim.Written(path).size(), 1u);
}
