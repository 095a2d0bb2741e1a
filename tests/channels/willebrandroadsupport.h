#pragma once
// The von Willebrand recording windows on the simulated instrument: the
// start sequence that opens them, their guided steps driven tick by tick on
// the lockstep clock, and the dialogs those steps open.
#include "channels/channelstart.h"
#include "channels/recordsavedlg.h"
#include "channels/waitdlg.h"
#include "channels/willebrandguide.h"
#include "channels/willebrandsavedlg.h"
#include "channels/willebrandwnd.h"
#include "res/texts.h"
#include "tests/channels/procedureroadsupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace zorv::test {

constexpr int kStepMs = 250;

struct WillebrandHost : IChannelStartHost {
    bool IsDeviceReady() override { return true; }
    bool IsBusy() override { return false; }
    void CalibrateWithWater(int) override {}
};

class WillebrandRoad : public ProcedureRoad {
protected:
    void SetUp() override
    {
        ProcedureRoad::SetUp();
        CuvetteWndServices s;
        s.pEngine = e.get();
        s.pSettings = &settings;
        s.pDocument = &doc;
        s.pHistories = &histories;
        s.pChannelSettings = &times;
        s.fnModel = [this] { return e->GetModel(kChannel); };
        s.fnSerial = [this] { return e->GetSerialNumber(kChannel); };
        seq.SetWillebrandFactory(WillebrandWndFactory(s, [this] {
            ++nNextRecordings;
            seq.OnSapRecording();
        }));
    }

    CWillebrandRcrdWnd* Wnd() { return dynamic_cast<CWillebrandRcrdWnd*>(seq.GetWillebrandWnd()); }
    CGuidedSteps* Guide() { return Wnd() ? Wnd()->GetGuide() : nullptr; }
    QMessageBox* GuideBox() { return Guide() ? qobject_cast<QMessageBox*>(Guide()->GetDialog()) : nullptr; }
    CWaitDlg* GuideWait() { return Guide() ? qobject_cast<CWaitDlg*>(Guide()->GetDialog()) : nullptr; }
    CWillebrandSaveDlg* CalSaveDlg()
    {
        auto* w = dynamic_cast<CWillebrandCurveRcrdWnd*>(Wnd());
        return w && w->GetSaveDlg()->HasWindow() ? w->GetSaveDlg() : nullptr;
    }
    CRecordSaveDlg* TestSaveDlg()
    {
        return Wnd() && Wnd()->GetRecordSaveDlg()->HasWindow() ? Wnd()->GetRecordSaveDlg() : nullptr;
    }
    void Tick()
    {
        QCoreApplication::processEvents();
        if (CWaitDlg* w = GuideWait())
            w->OnTimer();
        if (CWillebrandRcrdWnd* w = Wnd())
            w->OnTimer();
    }
    // Ticks and steps the clock until done holds: at most an hour of the clock.
    bool RunUntil(const std::function<bool()>& done, int nStepMs = kStepMs)
    {
        for (int i = 0; i < 3600000 / nStepMs; ++i) {
            Tick();
            if (done())
                return true;
            Step(nStepMs);
        }
        return false;
    }
    // OK of the guide's prompt with that text, then on to its next step.
    void Confirm(int nTextId)
    {
        ASSERT_TRUE(RunUntil([&] { return GuideBox() != nullptr; }));
        EXPECT_EQ(GuideBox()->text(), LoadText(nTextId));
        EXPECT_EQ(GuideBox()->windowTitle(), "1 channel");
        Click(GuideBox(), QMessageBox::Ok);
    }
    // The guide's wait with that text runs its seconds.
    void WaitOut(int nTextId, int nSeconds)
    {
        ASSERT_TRUE(RunUntil([&] { return GuideWait() != nullptr; }));
        CWaitDlg* wait = GuideWait();
        EXPECT_EQ(wait->GetText(), LoadText(nTextId));
        EXPECT_EQ(wait->windowTitle(), "1 channel");
        const int64_t from = clock.NowMs();
        ASSERT_TRUE(RunUntil([&] { return GuideWait() != wait; }));
        EXPECT_GE(clock.NowMs() - from, nSeconds * 1000);
        EXPECT_LE(clock.NowMs() - from, nSeconds * 1000 + kStepMs);
    }
    // From the command to the recording, the guide's steps in order.
    void GuideToRecording(bool bCalibration)
    {
        Confirm(32898);
        WaitOut(32899, 6);
        WaitOut(32900, 6);
        Confirm(32901);
        if (bCalibration)
            WaitOut(32900, 6);
        ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().NeedToDraw(); }));
    }

    // With ZORV_PICTURES set, the window's picture, and the guide's dialog's.
    void SavePictures(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZORV_PICTURES");
        if (folder.isEmpty() || !Wnd())
            return;
        QDir().mkpath(folder);
        if (Guide() && Guide()->GetDialog())
            Guide()->GetDialog()->grab().save(QDir(folder).filePath(name + QStringLiteral("_step.png")));
        if (!Wnd()->isVisible())
            return;
        Wnd()->resize(960, 520);
        QCoreApplication::processEvents();
        Wnd()->GetSignalPane()->repaint();
        Wnd()->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    TestHistories histories;
    CChannelSettings times = ChannelTimesOf(300, 10, 6);
    CChannelOccupancy occupancy;
    WillebrandHost host;
    QWidget frame;
    CChannelStartSequence seq{host, &frame, nullptr, occupancy, *e, settings};
    int nNextRecordings = 0;
};

} // namespace zorv::test
