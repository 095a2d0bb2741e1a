// The counter's commands in the running frame and view, on the simulated
// instrument behind the reading thread that the view's supervision starts,
// and a clock the test moves: Counter/New to its end, the program closed in
// the middle of a run, the cell-count list with its print source and Print,
// and the Debug menu's recalculation.
#include "app/mainframe.h"
#include "channels/cellcountdatadlg.h"
#include "channels/counter.h"
#include "channels/counterrecalcdlg.h"
#include "channels/guibridge.h"
#include "channels/procedurerun.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "tests/app/apptestsupport.h"
#include "tests/channels/counterrunsupport.h"
#include "tests/channels/proceduretestsupport.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

struct Rig {
    Rig()
    {
        EXPECT_TRUE(doc.OpenFile(box.Path(QStringLiteral("count.qzv"))));
        EXPECT_TRUE(frame->OnCreate());
        view = new CZorvView(&doc, frame.get(), e.get());
        view->Session().SkipStartupOpen();
        view->SetCounter(&counter);
        frame->SetView(view);
        frame->SetDeviceList(&devices);
        frame->show();
        bridge.SetParentWindow(frame.get());
        SetGuiBridge(&bridge);
        path = sim.PlugOneChannel(0, 0x0230, QStringLiteral("1047K1"));
        sim.SetSerialNumber(path, 1047);
        sim.SetModel(path, 230);
        // The instrument's default coefficient, 1000 x 100: a coefficient of 0
        // counts nothing.
        sim.SetStatusByte(path, 5, 1000 & 0xFF);
        sim.SetStatusByte(path, 6, 1000 >> 8);
        sim.SetStatusByte(path, 28, 100);
        g_settings.SetDeviceSerial(1047);
        g_settings.SaveWaterCalibration(0, 52000.0);
    }
    ~Rig()
    {
        e->StopAllReadingThreads();
        frame.reset();
        SetGuiBridge(nullptr);
    }

    // The supervision starts the reading thread and takes the instrument up.
    bool TakeUp()
    {
        view->OnTimer(1);
        for (int i = 0; i < 100 && !(e->GetSerialNumber(0) == 1047 && e->GetModel(0) == 230); ++i)
            driver.Step();
        view->OnTimer(1);
        return view->Session().IsDeviceReady();
    }

    AppSandbox box;
    LockstepClock clock;
    SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CUsbDeviceList devices;
    CZorvDoc doc;
    CCounter counter{&doc};
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>(&doc, nullptr, e.get());
    CZorvView* view = nullptr;
    CGuiBridge bridge;
    QString path;
    CounterDriver driver{clock, *e, sim, path, *frame};
};

TEST(CounterCommands, NewRunsToItsEndOrEndsWithTheProgram)
{
    const struct Case {
        const char* name;
        QString closeAt; // empty: the run goes to its end
        std::vector<QString> shown;
        int nBeeps;
        bool bSaved;
        QString comment;
    } cases[] = {
        {"to its end", {}, {kInsertZa, kTestingZa, kAddPrp, kCalculating, kResults, kComment}, 1, true, "Donor 3"},
        {"closed in the ZA wait", kTestingZa, {kInsertZa, kTestingZa}, 0, false, {}},
        // The comment's Cancel path: saved without a comment, before the
        // document closes.
        {"closed at the comment", kComment, {kInsertZa, kTestingZa, kAddPrp, kCalculating, kResults, kComment}, 1,
         true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ASSERT_TRUE(r.TakeUp());
        r.sim.SetLight(r.path, 0, 45000, 40);
        r.sim.ClearWritten(r.path);
        const int nBeeps = MessageBeepCount();

        // Channel 1 is held from the command on; the run starts after its second.
        r.frame->OnCommand(ID_COUNTER_NEW);
        EXPECT_EQ(g_occupancy.GetUse(0), ChannelUse::Counter);
        r.view->OnCounterDelayElapsed();
        EXPECT_TRUE(r.counter.IsRunning());
        CounterAnswers a;
        a.comment = QStringLiteral("Donor 3");
        a.leaveOpenAt = c.closeAt;
        EXPECT_EQ(r.driver.Drive(a, [&] { return r.counter.IsRunning(); }), c.shown);
        if (!c.closeAt.isEmpty()) {
            EXPECT_TRUE(r.counter.IsRunning());
            EXPECT_EQ(g_occupancy.GetUse(0), ChannelUse::Counter);
            // The run is over once the frame has closed.
            r.frame->close();
            EXPECT_FALSE(r.frame->isVisible());
            EXPECT_FALSE(r.counter.IsRunning());
        }
        ASSERT_TRUE(WaitForEvents([&] { return !r.counter.IsRunning(); }));
        EXPECT_TRUE(g_occupancy.IsFree(0));
        EXPECT_EQ(MessageBeepCount() - nBeeps, c.nBeeps);
        // The channel's 800 rpm is the speed to go back to.
        EXPECT_EQ(StirrerCommands(r.sim.Written(r.path)),
                  (std::vector<std::string>{"speed 8", "stirrer on", "speed 8", "stirrer off"}));

        const std::vector<CListDataItem> back = ReadBackRecords(r.doc.GetPathName());
        ASSERT_EQ(back.size(), c.bSaved ? 1u : 0u);
        if (c.bSaved) {
            EXPECT_EQ(back[0].m_nType, RECORD_COUNTER);
            EXPECT_EQ(back[0].m_strComment, c.comment);
            // What the view knows of the instrument.
            EXPECT_EQ(back[0].m_nSerialNumber, 1047);
            EXPECT_EQ(back[0].m_nModel, r.view->Session().GetModel());
        }
    }
}

TEST(CounterCommands, CellCountListSetsThePrintSourceWhileShownAndDebugRecalculates)
{
    Rig r;
    const RecordTime today{11, 0, 0, 15, 1, 2026};
    CListDataItem rec = MakeResultRecord(RECORD_COUNTER, QStringLiteral("today"), today, 400);
    WriteCounterBlock(rec, CounterBlockOf(50, 200, CounterValues{321.0, 0.4, 2.0, 0.1}, false, false));
    r.doc.GetRecords()->Add(rec);
    std::vector<int> previewSources;
    r.frame->SetCommandHandler(ID_FILE_PRINT_PREVIEW, [&] { previewSources.push_back(r.view->m_nPrintSource); });

    r.frame->OnCommand(ID_COUNTER_VIEW);
    CCellCountDataDlg* list = r.view->GetCellCountDlg();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(r.view->m_nPrintSource, 2);
    EXPECT_EQ(r.view->m_bCellCountShown, 1);
    ASSERT_EQ(r.counter.m_arrResults.size(), 1u);
    EXPECT_EQ(r.counter.m_arrResults[0].dConcentration, 321.0);
    // Print previews the counter's list.
    list->findChild<QPushButton*>(QString::number(CCellCountDataDlg::IDC_PRINT))->click();
    EXPECT_EQ(previewSources, std::vector<int>{2});
    list->findChild<QPushButton*>("IDOK")->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(r.view->m_nPrintSource, 0);
    EXPECT_EQ(r.view->m_bCellCountShown, 0);
    r.frame->OnCommand(ID_COUNTER_VIEW);
    EXPECT_EQ(r.view->GetCellCountDlg(), list);
    EXPECT_EQ(r.view->m_nPrintSource, 2);

    // The recalculation, made once, empties the print list.
    r.frame->OnCommand(ID_DEBUG_COUNTER);
    CCounterRecalcDlg* recalc = r.view->GetCounterRecalcDlg();
    ASSERT_NE(recalc, nullptr);
    EXPECT_TRUE(recalc->isVisible());
    EXPECT_EQ(recalc->GetRows().size(), 1u);
    EXPECT_TRUE(r.counter.m_arrResults.empty());
    recalc->hide();
    r.frame->OnCommand(ID_DEBUG_COUNTER);
    EXPECT_EQ(r.view->GetCounterRecalcDlg(), recalc);
}

} // namespace
} // namespace zorv::test
