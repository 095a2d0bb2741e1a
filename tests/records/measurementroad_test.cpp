// The measurement road end to end, on the simulated instrument and the test
// clock: reports become curve points, a record takes copies of them, and the
// record appended to the open document reads back the same.
#include "instrument/measurementengine.h"
#include "records/archive.h"
#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "records/registry.h"
#include "records/zorvdoc.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"
#include "tests/support/testprompt.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace zorv;
using namespace zorv::test;

TEST(MeasurementRoad, RecordedChannelIsAppendedAndReadsBackEqual)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the registry at a folder inside the temporary directory; the call at the end of the
    // test sets it back, so later tests do not use this folder.
    Registry::SetBaseFolder(dir.filePath("registry"));
    // Collects every prompt the code under test would show; the test ends by requiring that none
    // was shown.
    RecordingPrompt prompt;
    TestClock clock;
    SimInstrument sim;
    auto engine = std::make_unique<CMeasurementEngine>();

    const int ch = 1;
    const QString path = sim.PlugOneChannel(ch);
    sim.SetLight(path, 0, 2400, 60);
    sim.SetSerialNumber(path, 1047);

    StartReading(*engine, path, ch);
    // Waiting for 8 points makes sure the reading thread is delivering reports before the reset,
    // so the reset clears real data.
    ASSERT_TRUE(WaitFor([&] { return engine->GetPointCount(ch) >= 8; }));

    // A recording starts from a reset; the light then drops as platelets aggregate.
    engine->ResetChannelData(ch);
    // Only points read after the reset see the new light level. The checks on the last point and
    // on the maximum rely on that.
    sim.SetLight(path, 0, 1800, 200);
    ASSERT_TRUE(WaitFor([&] { return engine->GetPointCount(ch) >= 20; }));

    CZorvDoc doc;
    const QString file = dir.filePath("road.qzv");
    ASSERT_TRUE(doc.OpenFile(file));

    CListDataItem kept;
    {
        // The records lock is taken before the channel lock. Under the channel lock, the point
        // count and extremes passed to SetCurves belong to the same state of the channel as the
        // arrays it copies.
        std::lock_guard<std::recursive_mutex> records(g_csRecords);
        std::lock_guard<std::recursive_mutex> channel(engine->ChannelLock(ch));
        CListDataItem r;
        r.m_strName = QStringLiteral("ADP 5");
        r.m_nFrequency = POINTS_PER_SECOND;
        r.m_nChannel = ch;
        r.m_nSerialNumber = engine->GetSerialNumber(ch);
        r.SetCurves(ch, *engine, &CMeasurementEngine::GetMeanLevel, engine->GetMeanLevelMax(ch),
                    engine->GetMeanLevelMin(ch), &CMeasurementEngine::GetLightLevel,
                    engine->GetLightLevelMax(ch), engine->GetLightLevelMin(ch),
                    &CMeasurementEngine::GetMeanRadius, engine->GetMeanRadiusMax(ch),
                    engine->GetMeanRadiusMin(ch), engine->GetPointCount(ch));
        // The copy is taken before Add, so the comparison with the file checks what was handed to
        // the list, not the list's own entry.
        kept = r;
        doc.GetRecords()->Add(r);
        // A return of 0 is the success this test needs; the file below must then read back as a
        // whole document with one record.
        ASSERT_EQ(doc.AppendLastRecord(), 0);
    }
    // Unplugging the simulated channel is what ends its reading thread, as the following wait
    // shows.
    sim.Unplug(path);
    ASSERT_TRUE(WaitFor([&] { return !engine->IsReadingThreadRunning(ch); }));
    engine->StopAllReadingThreads();

    ASSERT_GE(kept.m_nPoints, 20);
    EXPECT_EQ(kept.m_nSerialNumber, 1047);
    // The points after the reset carry the new level; the extremes came from them.
    EXPECT_EQ(kept.m_pMeanLevel[kept.m_nPoints - 1], 1800.0);
    EXPECT_LE(kept.m_dMaxMeanLevel, 2400.0);
    EXPECT_GT(kept.m_pMeanRadius[kept.m_nPoints - 1], 0.0);
    // The simulated instrument gives the light level and the mean level the same value at every
    // point.
    for (int i = 0; i < kept.m_nPoints; ++i)
        ASSERT_EQ(kept.m_pLightLevel[i], kept.m_pMeanLevel[i]) << i;

    ListViewItems back;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CArchive ar(&f, CArchive::load);
    ASSERT_EQ(back.Serialize(ar), ListSerializeResult::ok);
    ASSERT_EQ(back.GetCount(), 1);
    const CListDataItem& r = back.m_arrListData[0];
    EXPECT_EQ(r.m_strName, kept.m_strName);
    EXPECT_EQ(r.m_nChannel, ch);
    ASSERT_EQ(r.m_nPoints, kept.m_nPoints);
    for (int i = 0; i < r.m_nPoints; ++i) {
        ASSERT_EQ(r.m_pMeanLevel[i], kept.m_pMeanLevel[i]) << i;
        ASSERT_EQ(r.m_pMeanRadius[i], kept.m_pMeanRadius[i]) << i;
    }
    EXPECT_EQ(r.m_dMaxMeanRadius, kept.m_dMaxMeanRadius);
    EXPECT_TRUE(prompt.Shown().empty());
    Registry::SetBaseFolder(QString());
}
