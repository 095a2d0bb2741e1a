// The platelet counter's run end to end, on the simulated instrument behind
// the real reading thread and a clock that the test moves in steps; the test
// answers the boxes, waits and dialogs that the run shows through the bridge.
// A whole run with the light changed as PRP goes in, the record added on the
// user-interface thread and read back from the file, the stirrer commands in
// order and the beep; Cancel at each step; no data or no count; no water
// calibration.
#include "channels/counter.h"
#include "channels/guibridge.h"
#include "channels/procedurerun.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "tests/channels/counterrunsupport.h"
#include "tests/channels/proceduretestsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

constexpr double kWater = 52000.0;
using Answers = CounterAnswers;

// Where the record list's count is given, and on which thread.
struct DocViewSpy : IZorvDocView {
    void SetRecordCount(int nCount) override
    {
        counts.push_back(nCount);
        onUiThread.push_back(QThread::currentThread() == qApp->thread());
    }
    void ShowCurrentRecord(int) override {}
    int GetFirstSelectedRecord() override { return -1; }
    void RedrawCurves() override {}
    void LeaveImportedMode() override {}
    bool IsUncalibrated() override { return false; }
    void SetMainWindowTitle(const QString&) override {}
    void AddToRecentFileList(const QString&) override {}
    std::vector<int> counts;
    std::vector<bool> onUiThread;
};

class CounterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry")));
        ASSERT_TRUE(doc.OpenFile(dir.filePath(QStringLiteral("count.qzv"))));
        doc.SetView(&spy);
        path = sim.PlugOneChannel(0);
        sim.SetModel(path, 230);
        sim.SetSerialNumber(path, 1047);
        // The instrument's default coefficient: 1000 x 100.
        sim.SetStatusByte(path, 5, 1000 & 0xFF);
        sim.SetStatusByte(path, 6, 1000 >> 8);
        sim.SetStatusByte(path, 28, 100);
        settings.SetDeviceSerial(1047);
        window.show();
        bridge.SetParentWindow(&window);
        SetGuiBridge(&bridge);
        services.pEngine = e.get();
        services.pSettings = &settings;
        services.pBridge = &bridge;
        services.fnModel = [this] {
            bModelOnUiThread = QThread::currentThread() == qApp->thread();
            return 230;
        };
        services.fnSerial = [] { return 1047; };
        StartReading(*e, path, 0);
        // The status row has come round once.
        for (int i = 0; i < 100 && e->GetDefaultCounterCoef(0) != 100000; ++i)
            Step();
        ASSERT_EQ(e->GetDefaultCounterCoef(0), 100000);
    }
    void TearDown() override
    {
        counter.reset();
        SetGuiBridge(nullptr);
        e->StopAllReadingThreads();
        Registry::SetBaseFolder(QString());
    }

    void Step() { driver.Step(); }

    // Starts the run, then answers and steps the clock until it has ended
    // and been joined. Returns what was shown, in order.
    std::vector<QString> RunCounter(const Answers& a)
    {
        sim.SetLight(path, 0, a.za.level, a.za.fluctuation);
        sim.ClearWritten(path);
        nBeeps = MessageBeepCount();
        EXPECT_TRUE(counter->Start(CChannelClaim(occupancy, 0, ChannelUse::Counter), services));
        EXPECT_EQ(occupancy.GetUse(0), ChannelUse::Counter);
        const std::vector<QString> shown = driver.Drive(a, [this] { return counter->IsRunning(); });
        EXPECT_FALSE(counter->IsRunning());
        EXPECT_TRUE(occupancy.IsFree(0));
        return shown;
    }
    std::vector<CListDataItem> ReadBack() { return ReadBackRecords(doc.GetPathName()); }
    void CalibrateWithWater() { settings.SaveWaterCalibration(0, kWater); }

    QTemporaryDir dir;
    LockstepClock clock;
    SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CChannelOccupancy occupancy;
    CZorvDoc doc;
    DocViewSpy spy;
    QWidget window;
    CGuiBridge bridge;
    ProcedureRunServices services;
    std::unique_ptr<CCounter> counter = std::make_unique<CCounter>(&doc);
    QString path;
    CounterDriver driver{clock, *e, sim, path, window};
    int nBeeps = 0;
    bool bModelOnUiThread = false;
};

TEST_F(CounterRun, AWholeRunAddsItsRecordOnTheUserInterfaceThread)
{
    CalibrateWithWater();
    const struct Case {
        const char* name;
        Answers answers;
        int nReportedSpeed; // status byte 11 at the start; 0: none reported yet
        int nStoredRpm;     // "RPM_0"; 0 is no speed either
        std::vector<QString> shown;
        bool bContaminated, bOpaque;
    } cases[] = {
        {"plain", {}, 10, 600, {kInsertZa, kTestingZa, kAddPrp, kCalculating, kResults, kComment}, false, false},
        // No speed reported yet: the stored one is restored, not speed 0.
        {"opaque, went on", {.za = {40000, 40}}, 0, 600,
         {kInsertZa, kTestingZa, kOpaque, kAddPrp, kCalculating, kResults, kComment}, false, true},
        {"contaminated, went on, comment cancelled", {.cancelAt = kComment, .za = {45000, 60}}, 0, 0,
         {kInsertZa, kTestingZa, kContaminated, kAddPrp, kCalculating, kResults, kComment}, true, false},
    };
    int nRecords = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetStatusByte(path, 11, uint8_t(c.nReportedSpeed));
        for (int i = 0; i < 20 && e->GetStirringSpeed(0) != c.nReportedSpeed; ++i)
            Step();
        settings.WriteDeviceProfileInt(profile::RPM, 0, c.nStoredRpm);
        spy.counts.clear();
        spy.onUiThread.clear();
        bModelOnUiThread = false;

        EXPECT_EQ(RunCounter(c.answers), c.shown);
        EXPECT_EQ(MessageBeepCount() - nBeeps, 1);
        const int nRestored = c.nReportedSpeed ? c.nReportedSpeed : (c.nStoredRpm ? c.nStoredRpm : 800) / 100;
        EXPECT_EQ(StirrerCommands(sim.Written(path)),
                  (std::vector<std::string>{"speed 8", "stirrer on", "speed " + std::to_string(nRestored),
                                            "stirrer off"}));
        // The instrument's default coefficient, written back.
        EXPECT_EQ(counter->m_nCoef, 100000);
        EXPECT_EQ(settings.GetDeviceProfileInt(profile::CounterCoef, 0), 100000);

        // Added and appended on the user-interface thread, then read back; the
        // list does not show counter records, so its count stays.
        ++nRecords;
        EXPECT_EQ(spy.counts, std::vector<int>{0});
        EXPECT_EQ(spy.onUiThread, std::vector<bool>{true});
        EXPECT_TRUE(bModelOnUiThread);
        const std::vector<CListDataItem> back = ReadBack();
        ASSERT_EQ(int(back.size()), nRecords);
        const CListDataItem& r = back.back();
        const CounterBlock b = ReadCounterBlock(r);
        EXPECT_EQ(r.m_nType, RECORD_COUNTER);
        EXPECT_EQ(r.m_strName, QStringLiteral("=Счетчик"));
        EXPECT_EQ(r.m_strComment, c.answers.cancelAt == kComment ? QString() : c.answers.comment);
        EXPECT_EQ(r.m_nFrequency, 4);
        EXPECT_EQ(r.m_nChannel, 0);
        EXPECT_EQ(r.m_nModel, 230);
        EXPECT_EQ(r.m_nSerialNumber, 1047);
        EXPECT_EQ(r.m_dWaterLevel, kWater);
        EXPECT_EQ(r.m_nCheckPoint, 0);
        EXPECT_EQ(r.m_bCalibrated, 0);
        EXPECT_EQ(r.m_timeRecord.year, 2026u);
        EXPECT_EQ(r.m_timeCalibration.day, 15);
        ASSERT_GT(r.m_nPoints, 0);
        EXPECT_EQ(r.m_dCheckLightLevel, r.m_pLightLevel[0]);
        EXPECT_EQ(r.m_dCheckMeanRadius, r.m_pMeanRadius[0]);
        // The ZA wait ran 50 seconds from the reset, the PRP wait 150 more;
        // the record holds both phases from the reset on.
        EXPECT_GE(b.nZaEnd, 50);
        EXPECT_LE(b.nZaEnd, 51);
        EXPECT_EQ(b.nZaFirst, b.nZaEnd - 30);
        EXPECT_GE(b.nPrpEnd - b.nZaEnd, 150);
        EXPECT_EQ(b.nPrpFirst, b.nPrpEnd - 30);
        EXPECT_EQ(r.m_nPoints, b.nPrpEnd * 4);
        EXPECT_EQ(b.bContaminated, c.bContaminated);
        EXPECT_EQ(b.bOpaque, c.bOpaque);

        // The results are those of the saved curves' two windows.
        CounterSmoothing s;
        const CounterPhaseMeans za = CounterPhaseMeansOf(s, r.m_pLightLevel + b.nZaFirst * 4,
                                                         r.m_pMeanRadius + b.nZaFirst * 4, kCounterWindowPoints);
        const CounterPhaseMeans prp = CounterPhaseMeansOf(s, r.m_pLightLevel + b.nPrpFirst * 4,
                                                          r.m_pMeanRadius + b.nPrpFirst * 4, kCounterWindowPoints);
        CounterValues v;
        ASSERT_TRUE(CounterValuesOf(100000, za, prp, v));
        EXPECT_DOUBLE_EQ(b.dConcentration, v.dConcentration);
        EXPECT_DOUBLE_EQ(b.dExtinction, v.dExtinction);
        EXPECT_DOUBLE_EQ(b.dStdDev, v.dStdDev);
        EXPECT_NEAR(b.dExtinction, std::log(double(c.answers.za.level) / c.answers.prp.level), 0.02);
        EXPECT_GT(b.dConcentration, 0.0);
        EXPECT_EQ(driver.m_strConcentration, QString::asprintf("%.0f", b.dConcentration));
        EXPECT_EQ(driver.m_strExtinction, QString::asprintf("%.2f", b.dExtinction));

        // The print list got the result beside the record.
        ASSERT_FALSE(counter->m_arrResults.empty());
        const CounterResult& row = counter->m_arrResults.back();
        EXPECT_EQ(row.strComment, r.m_strComment);
        EXPECT_EQ(row.dConcentration, b.dConcentration);
        EXPECT_EQ(row.dExtinction, b.dExtinction);
        EXPECT_EQ(row.dStdDev, b.dStdDev);
    }
}

TEST_F(CounterRun, CancelAtEachStepSavesNothing)
{
    CalibrateWithWater();
    const std::vector<QString> upToPrp = {kInsertZa, kTestingZa, kAddPrp, kCalculating};
    const struct Case {
        const char* name;
        Answers answers;
        std::vector<QString> shown;
        int nBeeps;
    } cases[] = {
        {"cuvette not inserted", {.cancelAt = kInsertZa}, {kInsertZa}, 1},
        {"ZA wait cancelled", {.cancelAt = kTestingZa}, {kInsertZa, kTestingZa}, 0},
        {"opaque, not gone on", {.cancelAt = kOpaque, .za = {40000, 40}}, {kInsertZa, kTestingZa, kOpaque}, 0},
        {"contaminated, not gone on", {.cancelAt = kContaminated, .za = {45000, 60}}, {kInsertZa, kTestingZa, kContaminated}, 0},
        {"PRP not added", {.cancelAt = kAddPrp}, {kInsertZa, kTestingZa, kAddPrp}, 0},
        {"PRP wait cancelled", {.cancelAt = kCalculating}, upToPrp, 0},
        {"results not saved", {.cancelAt = kResults}, {kInsertZa, kTestingZa, kAddPrp, kCalculating, kResults}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunCounter(c.answers), c.shown);
        EXPECT_EQ(MessageBeepCount() - nBeeps, c.nBeeps);
        // The speed found at the start (none reported: the stored default).
        if (!c.answers.bUnplugWithPrp)
            EXPECT_EQ(StirrerCommands(sim.Written(path)),
                      (std::vector<std::string>{"speed 8", "stirrer on", "speed 8", "stirrer off"}));
        EXPECT_TRUE(spy.counts.empty());
        EXPECT_TRUE(ReadBack().empty());
        EXPECT_TRUE(counter->m_arrResults.empty());
    }
}

// "Data Error" with its beep, the stirrer put back, no results dialog and
// nothing saved.
TEST_F(CounterRun, NoDataOrNoCountIsADataError)
{
    CalibrateWithWater();
    const struct Case {
        const char* name;
        Answers answers;
        int nStoredCoef; // "counter_coef_0"; 0: the instrument's
    } cases[] = {
        // The PRP fluctuates less than the ZA's share: the denominator is below zero.
        {"weak PRP signal", {.za = {45000, 40}, .prp = {30000, 20}}, 0},
        // A calibration with a negative pair turns every count negative.
        {"negative coefficient", {}, -100000},
        // No new points after the ZA's, so no result from them; the last, as
        // the instrument stays unplugged.
        {"unplugged as PRP goes in", {.bUnplugWithPrp = true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.WriteDeviceProfileInt(profile::CounterCoef, 0, c.nStoredCoef);
        EXPECT_EQ(RunCounter(c.answers),
                  (std::vector<QString>{kInsertZa, kTestingZa, kAddPrp, kCalculating, kDataError}));
        EXPECT_EQ(MessageBeepCount() - nBeeps, 1);
        if (!c.answers.bUnplugWithPrp)
            EXPECT_EQ(StirrerCommands(sim.Written(path)),
                      (std::vector<std::string>{"speed 8", "stirrer on", "speed 8", "stirrer off"}));
        EXPECT_TRUE(spy.counts.empty());
        EXPECT_TRUE(ReadBack().empty());
        EXPECT_TRUE(counter->m_arrResults.empty());
    }
}

TEST_F(CounterRun, WithoutWaterCalibrationTheStirrerIsLeftAlone)
{
    EXPECT_EQ(RunCounter({}), std::vector<QString>{QStringLiteral("Must be calibrated by water")});
    EXPECT_EQ(MessageBeepCount() - nBeeps, 0);
    EXPECT_TRUE(StirrerCommands(sim.Written(path)).empty());
    EXPECT_TRUE(ReadBack().empty());
}

} // namespace
} // namespace zorv::test
