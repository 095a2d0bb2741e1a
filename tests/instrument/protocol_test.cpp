// Input reports into status bytes and samples, the status queries, the command
// bytes and the channel states of the engine.
#include "tests/support/enginetestaccess.h"
#include "tests/support/simrig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zorv;
using namespace zorv::test;

namespace {

// The rig's engine e and simulated instrument sim are used directly; these helpers drive the
// engine's input path without any reading thread.
struct Fixture : SimRig {
    // All reports are joined into one byte batch, so a single ProcessInputReports call has to
    // split them itself.
    void Feed(int c, bool two, const std::vector<Report>& reports)
    {
        std::vector<uint8_t> bytes;
        for (const Report& r : reports)
            bytes.insert(bytes.end(), r.begin(), r.end());
        e->ProcessInputReports(c, two, bytes.data(), static_cast<int>(bytes.size()));
    }
    // A report with no samples whose status index and value set one byte of the table row, as
    // MakeReport(index, value, {}) lays them out.
    void Status(int c, bool two, uint8_t index, uint8_t value) { Feed(c, two, {MakeReport(index, value, {})}); }
    // Two-channel mode follows channel 0's product id, so writing it switches the mode without
    // opening any device.
    void SetTwoChannelMode(bool two) { CEngineTestAccess::Channel(*e, 0).nProductId = two ? TWO_CHANNEL_PRODUCT_ID : 0; }
};

} // namespace

TEST(Protocol, StatusQueriesAnswerFromTheTable)
{
    Fixture f;
    // Bytes 3 and 4 form the serial number low byte first: 0x30 * 256 + 0x39 = 12345.
    f.Status(2, false, 3, 0x39);
    f.Status(2, false, 4, 0x30);
    EXPECT_EQ(f.e->GetSerialNumber(2), 12345);
    f.e->ClearSerialNumber(2);
    EXPECT_EQ(f.e->GetSerialNumber(2), 0);

    // Byte 0 is the model, read back per row.
    f.Status(2, false, 0, 232);
    EXPECT_EQ(f.e->GetModel(2), 232);
    EXPECT_EQ(f.e->GetModel(1), 0); // other rows untouched
    f.e->ClearModel(2);
    EXPECT_EQ(f.e->GetModel(2), 0);

    f.Status(2, false, 22, 3);
    f.Status(2, false, 23, 14);
    int major = -1, minor = -1;
    f.e->GetFirmwareVersion(2, &major, &minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 14);

    f.Status(2, false, 21, 7);
    EXPECT_EQ(f.e->GetButton(2), 7);
    f.e->ClearButton(2);
    EXPECT_EQ(f.e->GetButton(2), 0);

    // Bytes 5 and 6 give 500 low byte first; with byte 28 still 0 the coefficient is that raw 500,
    // and with byte 28 at 3 it becomes 1500.
    f.Status(2, false, 5, 500 & 0xFF);
    f.Status(2, false, 6, 500 >> 8);
    EXPECT_EQ(f.e->GetDefaultCounterCoef(2), 500);
    f.Status(2, false, 28, 3);
    EXPECT_EQ(f.e->GetDefaultCounterCoef(2), 1500);

    // With byte 29 at 0 the threshold is 1.0; byte 29 at 8 makes it 0.5.
    EXPECT_DOUBLE_EQ(f.e->GetZaThreshold(2), 1.0);
    f.Status(2, false, 29, 8);
    EXPECT_DOUBLE_EQ(f.e->GetZaThreshold(2), 0.5);

    f.Status(2, false, 24, 0x34);
    EXPECT_EQ(f.e->GetStatus(2)[24], 0x34);
}

TEST(Protocol, TemperatureAndStirringBytes)
{
    struct Case {
        uint8_t byte8;
        int temperature;
        bool settling;
        bool outOfRange;
    };
    // Each case pairs a raw byte 8 with the temperature and the two flags expected from it.
    const Case cases[] = {{0x33, 25, true, false}, {0xB0, 24, false, true}, {0x56, 43, true, true}, {0xCA, 37, false, false}};
    for (const Case& c : cases) {
        Fixture f;
        f.Status(1, false, 8, c.byte8);
        EXPECT_EQ(f.e->GetTemperature(1), c.temperature) << int(c.byte8);
        EXPECT_EQ(f.e->IsTemperatureSettling(1), c.settling) << int(c.byte8);
        EXPECT_EQ(f.e->IsTemperatureOutOfRange(1), c.outOfRange) << int(c.byte8);
    }
    Fixture f;
    // Byte 7 is the set point, byte 11 the stirring speed and byte 12 the stirrer flag.
    f.Status(3, false, 7, 37);
    f.Status(3, false, 11, 8);
    f.Status(3, false, 12, 1);
    EXPECT_EQ(f.e->GetTemperatureSetPoint(3), 37);
    EXPECT_TRUE(f.e->IsTemperatureOn(3));
    EXPECT_EQ(f.e->GetStirringSpeed(3), 8);
    EXPECT_TRUE(f.e->IsStirrerOn(3));
    // A set point byte of 255, the same value TemperatureOff sends, reads as temperature off.
    f.Status(3, false, 7, 255);
    EXPECT_FALSE(f.e->IsTemperatureOn(3));
    EXPECT_FALSE(f.e->IsStirrerOn(0));
}

TEST(Protocol, TwoChannelModeReadsRowZero)
{
    Fixture f;
    f.SetTwoChannelMode(true);
    ASSERT_TRUE(f.e->IsTwoChannelMode());
    // In two-channel mode row 0 carries both channels: set points at bytes 7 and 9, temperature
    // bytes at 8 and 10, speeds at 11 and 13, stirrer flags at 12 and 14.
    const std::pair<uint8_t, uint8_t> bytes[] = {{0, 220}, {7, 30}, {8, 0xCA}, {9, 40}, {10, 0x33}, {11, 5}, {12, 1}, {13, 9}, {14, 0}};
    for (auto [i, v] : bytes)
        f.Status(0, true, i, v);
    EXPECT_EQ(f.e->GetTemperatureSetPoint(0), 30);
    EXPECT_EQ(f.e->GetTemperatureSetPoint(1), 40);
    // The temperature bytes decode as in one-channel mode: 0xCA gives 37 and not settling, 0x33
    // gives 25 and settling.
    EXPECT_EQ(f.e->GetTemperature(0), 37);
    EXPECT_FALSE(f.e->IsTemperatureSettling(0));
    EXPECT_EQ(f.e->GetTemperature(1), 25);
    EXPECT_TRUE(f.e->IsTemperatureSettling(1));
    EXPECT_EQ(f.e->GetStirringSpeed(0), 5);
    EXPECT_EQ(f.e->GetStirringSpeed(1), 9);
    EXPECT_TRUE(f.e->IsStirrerOn(0));
    EXPECT_FALSE(f.e->IsStirrerOn(1));
    // Both channels get the same status pointer, that of row 0.
    EXPECT_EQ(f.e->GetStatus(1), f.e->GetStatus(0));
    // Identity bytes come from the row asked for: only row 0 is filled.
    EXPECT_EQ(f.e->GetModel(0), 220);
    EXPECT_EQ(f.e->GetModel(1), 0);
    // In two-channel mode channels 2 and 3 answer zero and false, even with their own row's byte 7
    // written directly.
    for (int ch = 2; ch < 4; ++ch) {
        f.e->m_status[ch][7] = 37;
        EXPECT_EQ(f.e->GetTemperatureSetPoint(ch), 0);
        EXPECT_FALSE(f.e->IsTemperatureOn(ch));
        EXPECT_EQ(f.e->GetTemperature(ch), 0);
        EXPECT_FALSE(f.e->IsTemperatureSettling(ch));
        EXPECT_FALSE(f.e->IsTemperatureOutOfRange(ch));
        EXPECT_EQ(f.e->GetStirringSpeed(ch), 0);
        EXPECT_FALSE(f.e->IsStirrerOn(ch));
    }
}

TEST(Protocol, ReportsFeedTheRightChannels)
{
    // Two-channel device: 10 samples for channel 0, then 12 for channel 1.
    Fixture f;
    std::vector<Report> reports;
    // 80 reports give channel 0 800 samples, exactly one point, and channel 1 960 samples, one
    // point with 160 left in its block.
    for (int i = 0; i < 80; ++i)
        reports.push_back(MakeReport(static_cast<uint8_t>(i), 0, std::vector<uint16_t>(10, 1000),
                                     std::vector<uint16_t>(12, 3000)));
    f.Feed(0, true, reports);
    ASSERT_EQ(f.e->GetPointCount(0), 1);
    EXPECT_EQ(f.e->GetMeanLevel(0, 0), 1000.0);
    ASSERT_EQ(f.e->GetPointCount(1), 1); // 960 samples
    EXPECT_EQ(f.e->GetMeanLevel(1, 0), 3000.0);
    EXPECT_EQ(f.e->m_nBlockPos[1], 160);
    // Each report also wrote value 0 at its own index, the last one at 79.
    EXPECT_EQ(f.e->m_status[0][79], 0);

    // One-channel device of channel 3: only the first count counts.
    Fixture g;
    // 27 reports of 30 samples make 810 for channel 3: one point of 800 and 10 waiting.
    std::vector<Report> one(27, MakeReport(0, 0, std::vector<uint16_t>(30, 2500), std::vector<uint16_t>{}));
    for (Report& r : one)
        r[4] = 30; // a stray second count is ignored
    g.Feed(3, false, one);
    ASSERT_EQ(g.e->GetPointCount(3), 1);
    EXPECT_EQ(g.e->GetMeanLevel(3, 0), 2500.0);
    EXPECT_EQ(g.e->m_nBlockPos[3], 10);
    EXPECT_EQ(g.e->GetPointCount(0), 0);
}

TEST(Protocol, ImpossibleCountsTakeNoMoreThanTheReportHolds)
{
    struct Case {
        bool two;
        uint8_t first, second;
        int expect0, expect1;
    };
    // Counts are cut to the 30 samples the report holds, the first count served first: 20 and 20
    // give 20 and 10, and 0 and 200 give 0 and 30.
    const Case cases[] = {{false, 255, 0, 30, 0}, {false, 31, 0, 30, 0}, {true, 255, 255, 30, 0},
                          {true, 20, 20, 20, 10}, {true, 0, 200, 0, 30}};
    for (const Case& c : cases) {
        Fixture f;
        Report r = MakeReport(5, 9, std::vector<uint16_t>(30, 0xFFFF));
        r[3] = c.first;
        r[4] = c.second;
        f.Feed(0, c.two, {r});
        EXPECT_EQ(f.e->m_nBlockPos[0], c.expect0) << int(c.first) << "/" << int(c.second);
        EXPECT_EQ(f.e->m_nBlockPos[1], c.expect1) << int(c.first) << "/" << int(c.second);
        EXPECT_EQ(f.e->m_status[0][5], 9); // the status byte is still taken
    }
    // A batch that ends in part of a report uses only the whole ones.
    Fixture f;
    Report r = MakeReport(1, 1, std::vector<uint16_t>(30, 100));
    // One whole report followed by its first 40 bytes: only the whole one is read, so 30 samples
    // land in channel 2.
    std::vector<uint8_t> bytes(r.begin(), r.end());
    bytes.insert(bytes.end(), r.begin(), r.begin() + 40);
    f.e->ProcessInputReports(2, false, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(f.e->m_nBlockPos[2], 30);
}

TEST(Protocol, CommandsAreExactReports)
{
    Fixture f;
    const QString path = f.sim.PlugOneChannel(1, 0x0231);
    // Only channel 1's device is opened, so every command below must reach it through m_device[1].
    ASSERT_TRUE(f.e->m_device[1].Open(path, 4));
    struct Case {
        const char* name;
        void (*send)(CMeasurementEngine&);
        std::vector<uint8_t> bytes;
    };
    // Per case, byte 1 is the temperature (255 off), byte 2 the stirring value (850 is sent as 8,
    // 128 off, 192 on) and byte 3 the LED start or state code.
    const Case cases[] = {
        {"SetTemperature", [](CMeasurementEngine& e) { e.SetTemperature(1, 37); }, CommandReport({0, 37, 0, 0})},
        {"TemperatureOff", [](CMeasurementEngine& e) { e.TemperatureOff(1); }, CommandReport({0, 255, 0, 0})},
        {"SetStirringSpeed", [](CMeasurementEngine& e) { e.SetStirringSpeed(1, 850); }, CommandReport({0, 0, 8, 0})},
        {"StirrerOff", [](CMeasurementEngine& e) { e.StirrerOff(1); }, CommandReport({0, 0, 128, 0})},
        {"StirrerOn", [](CMeasurementEngine& e) { e.StirrerOn(1); }, CommandReport({0, 0, 192, 0})},
        {"SendLedStart", [](CMeasurementEngine& e) { e.SendLedStart(1, 6); }, CommandReport({0, 0, 0, 6})},
        {"WaitCuvette", [](CMeasurementEngine& e) { e.SetStateWaitCuvette(1); }, CommandReport({0, 0, 0, 3})},
        {"Initializing", [](CMeasurementEngine& e) { e.SetStateInitializing(1); }, CommandReport({0, 0, 0, 1})},
        {"Idle", [](CMeasurementEngine& e) { e.SetStateIdle(1); }, CommandReport({0, 0, 0, 2})},
    };
    for (const Case& c : cases) {
        f.sim.ClearWritten(path);
        c.send(*f.e);
        const auto w = f.sim.Written(path);
        ASSERT_EQ(w.size(), 1u) << c.name;
        EXPECT_EQ(w[0], c.bytes) << c.name;
    }
    // States without a start code send nothing.
    f.sim.ClearWritten(path);
    // These three states have no code in the command bytes and write nothing.
    f.e->SetStateStirring(1);
    f.e->SetStateRecording(1);
    f.e->SetStateWaterCalibration(1);
    EXPECT_TRUE(f.sim.Written(path).empty());
    // A command to a closed device goes nowhere.
    f.e->StirrerOn(0);
    EXPECT_TRUE(f.sim.Written(path).empty());
}

TEST(Protocol, TwoChannelCommandsGoThroughChannelZerosDevice)
{
    Fixture f;
    const QString two = f.sim.PlugTwoChannel();
    const QString one = f.sim.PlugOneChannel(1, 0x0231);
    ASSERT_TRUE(f.e->m_device[0].Open(two, 4));
    ASSERT_TRUE(f.e->m_device[1].Open(one, 4));

    f.SetTwoChannelMode(true);
    f.e->StirrerOn(1);
    // In two-channel mode the command goes to channel 0's device with byte 0 naming channel 1; the
    // channel's own device gets nothing.
    EXPECT_EQ(f.sim.Written(two), std::vector<std::vector<uint8_t>>{CommandReport({1, 0, 192, 0})});
    EXPECT_TRUE(f.sim.Written(one).empty());

    f.SetTwoChannelMode(false);
    f.e->StirrerOn(1);
    // Back in one-channel mode, channel 1's own device gets byte 0 at 0, and the two-channel
    // device still holds only its earlier report.
    EXPECT_EQ(f.sim.Written(one), std::vector<std::vector<uint8_t>>{CommandReport({0, 0, 192, 0})});
    EXPECT_EQ(f.sim.Written(two).size(), 1u);
}

TEST(Protocol, StateSettersAndTests)
{
    Fixture f;
    using Setter = void (CMeasurementEngine::*)(int);
    using Test = bool (CMeasurementEngine::*)(int);
    const std::pair<Setter, Test> states[] = {
        {&CMeasurementEngine::SetStateWaitCuvette, &CMeasurementEngine::IsStateWaitCuvette},
        {&CMeasurementEngine::SetStateInitializing, &CMeasurementEngine::IsStateInitializing},
        {&CMeasurementEngine::SetStateStirring, &CMeasurementEngine::IsStateStirring},
        {&CMeasurementEngine::SetStateRecording, &CMeasurementEngine::IsStateRecording},
        {&CMeasurementEngine::SetStateIdle, &CMeasurementEngine::IsStateIdle},
        {&CMeasurementEngine::SetStateWaterCalibration, &CMeasurementEngine::IsStateWaterCalibration},
    };
    EXPECT_TRUE(f.e->IsStateWaitCuvette(2)); // until a reading thread starts
    for (int s = 0; s < 6; ++s) {
        (f.e.get()->*states[s].first)(2);
        // GetState gives the position in this table, WaitCuvette 0 through WaterCalibration 5, and
        // each setter leaves every other state test false.
        EXPECT_EQ(f.e->GetState(2), s);
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ((f.e.get()->*states[t].second)(2), s == t) << s << " " << t;
        // Setting channel 2's state never touches channel 3, which stays at 0.
        EXPECT_EQ(f.e->GetState(3), 0);
    }
}
