/*
 * Runs channel 1's von Willebrand recordings. Init sets up the controller, then a guided sequence
 * runs: the cuvette prompt, a wait for the check point, the kind's own stirring and plasma steps,
 * and FinishSteps, which starts recording. The speed in use before stirring is kept and sent back
 * by StopStirring on cancel, closing or missing data, or by the end handler once recording. The
 * calibration window counts today's calibration records, uses its own save dialog, stores a type-1
 * record, and on Next record queues the next window.
 */
#include "channels/willebrandwnd.h"

#include "channels/channelstart.h"
#include "channels/openbox.h"
#include "channels/procedurerun.h"
#include "channels/willebrandguide.h"
#include "channels/willebrandrecord.h"
#include "channels/willebrandsavedlg.h"
#include "instrument/measurementengine.h"
#include "lib/clock.h"
#include "lib/prompt.h"
#include "records/recordslock.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/texts.h"

#include <QCoreApplication>

#include <mutex>

namespace zorv {
CWillebrandRcrdWnd::CWillebrandRcrdWnd(const CuvetteWndServices& services) : CCuvetteMainWnd(services) {}

CWillebrandRcrdWnd::~CWillebrandRcrdWnd() = default;

CGuidedSteps* CWillebrandRcrdWnd::GetGuide() const
{
    // Only a guide still running is returned; a finished or cancelled one stays allocated but
    // reads as null.
    return m_pGuide && m_pGuide->IsRunning() ? m_pGuide.get() : nullptr;
}

void CWillebrandRcrdWnd::Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption)
{
    BuildContent(pOwner, nChannel, caption);
    // The size of a channel window; where it goes is the window system's.
    resize(ChannelQuarter(nChannel, ChannelScreen()).size());
    CCuvetteController& c = Controller();
    // Save, Cancel and the program's end all send the speed found back.
    c.SetRecordingEndHandler([this] { Engine().SetStirringSpeed(GetChannel(), m_nSavedSpeed); });
    // When the guided init fails, the window only shows the message and closes on its OK; no steps
    // are made.
    if (!c.InitGuided(nChannel, caption, kRecordLen, kSignalTime)) {
        ShowAndClose(IDS_MUST_CALIBRATE, LoadText(IDS_APP_TITLE));
        return;
    }
    PrepareSteps();
    const QString prompts = ChannelCaption(nChannel);
    // Each wait lasts the check point in whole seconds, the division truncating any remainder.
    const int nSeconds = c.GetCheckPoint() / POINTS_PER_SECOND;
    m_pGuide = std::make_unique<CGuidedSteps>(this);
    m_pGuide->AddBox(LoadText(IDS_INSERT_SUSPENSION), prompts);
    m_pGuide->AddWait(LoadText(IDS_INITIALIZING), prompts, nSeconds);
    AddSteps(*m_pGuide, prompts, nSeconds);
    m_pGuide->AddAction([this] { FinishSteps(); });
    // The step index is ignored: any cancel stops the stirring if it is on, repaints and closes.
    m_pGuide->Start([this](int) { OnStepCancelled(); });
}

void CWillebrandRcrdWnd::StartStirring(int nRpm)
{
    CMeasurementEngine& e = Engine();
    const int ch = GetChannel();
    // The speed to restore is read before nRpm is sent, so it is the earlier speed, not the test
    // speed.
    m_nSavedSpeed = RestorableStirringSpeed(e, Services().pSettings ? *Services().pSettings : g_settings, ch);
    // An nRpm of 0 keeps the speed already set.
    if (nRpm > 0)
        e.SetStirringSpeed(ch, nRpm);
    e.StirrerOn(ch);
    // Set here so that from now on cancel, closing or missing data turn the stirrer off.
    m_bStirring = true;
    Controller().RestartChannel();
}

void CWillebrandRcrdWnd::FinishSteps()
{
    const int nPoints = Engine().GetPointCount(GetChannel());
    if (nPoints < 1) {
        // No point to take the levels from: nothing can be recorded.
        StopStirring();
        ShowAndClose(IDS_DATA_ERROR, ChannelCaption(GetChannel()));
        return;
    }
    // The check point becomes the point count after the waits, in place of the one the wait
    // lengths were taken from.
    Controller().SetCheckPoint(nPoints);
    StartStop();
    // From here the recording's end sends the speed back.
    if (Controller().IsRecording())
        m_bStirring = false;
}

void CWillebrandRcrdWnd::OnStepCancelled()
{
    StopStirring();
    Repaint();
    Controller().Close();
}

void CWillebrandRcrdWnd::StopStirring()
{
    // Does nothing before StartStirring or on any later call, so the speed is sent back once.
    if (!m_bStirring)
        return;
    m_bStirring = false;
    Engine().StirrerOff(GetChannel());
    Engine().SetStirringSpeed(GetChannel(), m_nSavedSpeed);
}

void CWillebrandRcrdWnd::ShowAndClose(int nTextId, const QString& caption)
{
    OpenMessageBox(this, LoadText(nTextId), caption, MB_OK, [this](int) { Controller().Close(); });
}

void CWillebrandRcrdWnd::EndForClosing()
{
    CCuvetteMainWnd::EndForClosing();
    StopStirring();
}

CWillebrandCurveRcrdWnd::CWillebrandCurveRcrdWnd(const CuvetteWndServices& services,
                                                 std::function<void()> fnNextRecording)
    : CWillebrandRcrdWnd(services), m_fnNextRecording(std::move(fnNextRecording))
{
}

CWillebrandCurveRcrdWnd::~CWillebrandCurveRcrdWnd() = default;

void CWillebrandCurveRcrdWnd::PrepareSteps()
{
    if (CZorvDoc* pDoc = Services().pDocument) {
        // The records lock is held during the count, as CountCalibrationRecordsOf requires of its
        // caller.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        if (const ListViewItems* pList = pDoc->GetRecords())
            m_nTodayRecords = CountCalibrationRecordsOf(*pList, Clock().CurrentDateTime().date());
    }
    // The count is fixed when the window opens, so it sets the dialog's info line and default
    // button for this window's whole life.
    m_pWillebrandSaveDlg = new CWillebrandSaveDlg(this, m_nTodayRecords);
    m_pWillebrandSaveDlg->m_strCaption = ChannelCaption(GetChannel());
    connect(m_pWillebrandSaveDlg, &CWillebrandSaveDlg::AnswerPosted, this,
            &CWillebrandCurveRcrdWnd::OnWillebrandAnswer);
    m_pWillebrandSaveDlg->SetDiscardCheck([this] { return Controller().HoldsPoints(); });
}

void CWillebrandCurveRcrdWnd::AddSteps(CGuidedSteps& guide, const QString& caption, int nSeconds)
{
    // An rpm of 0: the calibration stirs at the speed already set.
    guide.AddAction([this] { StartStirring(0); });
    guide.AddWait(LoadText(IDS_STIRRING), caption, nSeconds);
    guide.AddBox(LoadText(IDS_ADD_PLASMA), caption);
    guide.AddWait(LoadText(IDS_STIRRING), caption, nSeconds);
}

bool CWillebrandCurveRcrdWnd::IsRecordSaveDlgOpen()
{
    return m_pWillebrandSaveDlg && m_pWillebrandSaveDlg->HasWindow();
}

void CWillebrandCurveRcrdWnd::OpenRecordSaveDlg(bool bSaveEnabled)
{
    if (!m_pWillebrandSaveDlg)
        return;
    m_pWillebrandSaveDlg->EnableSave(bSaveEnabled);
    m_pWillebrandSaveDlg->Create();
}

void CWillebrandCurveRcrdWnd::EnableSave(bool bEnable)
{
    if (m_pWillebrandSaveDlg)
        m_pWillebrandSaveDlg->EnableSave(bEnable);
}

void CWillebrandCurveRcrdWnd::EnableContinue(bool bEnable)
{
    if (m_pWillebrandSaveDlg)
        m_pWillebrandSaveDlg->EnableContinue(bEnable);
}

void CWillebrandCurveRcrdWnd::CloseRecordSaveDlg()
{
    if (m_pWillebrandSaveDlg)
        m_pWillebrandSaveDlg->DestroyWindow();
}

void CWillebrandCurveRcrdWnd::OnWillebrandAnswer()
{
    const int nAnswer = m_pWillebrandSaveDlg->TakeAnswer();
    const bool bNext = nAnswer == CWillebrandSaveDlg::SAVE_RESULT_NEXT_RECORD;
    const int nPercentage = m_pWillebrandSaveDlg->GetPercentage();
    const QString comment = m_pWillebrandSaveDlg->GetComment();
    // The histories stay as they are: the record has no name or inducer typed.
    const bool bStored = Controller().OnSaveResult(bNext ? SAVE_RESULT_SAVE : nAnswer,
                                                   [nPercentage, comment](CListDataItem& item) {
                                                       MakeCalibrationRecord(item, nPercentage);
                                                       item.m_strComment = comment;
                                                   });
    // Posted behind this window's closing, which gives channel 1 back first;
    // the window itself may be gone by then.
    if (bStored && bNext && m_fnNextRecording)
        QMetaObject::invokeMethod(QCoreApplication::instance(), m_fnNextRecording, Qt::QueuedConnection);
}

CWillebrandTestCurveRcrdWnd::CWillebrandTestCurveRcrdWnd(const CuvetteWndServices& services)
    : CWillebrandRcrdWnd(services)
{
}

void CWillebrandTestCurveRcrdWnd::AddSteps(CGuidedSteps& guide, const QString& caption, int nSeconds)
{
    // The test window stirs at kTestRpm and has no wait after the plasma prompt.
    guide.AddAction([this] { StartStirring(kTestRpm); });
    guide.AddWait(LoadText(IDS_STIRRING), caption, nSeconds);
    guide.AddBox(LoadText(IDS_ADD_PLASMA), caption);
}

WillebrandWindowFactory WillebrandWndFactory(const CuvetteWndServices& services,
                                             std::function<void()> fnNextRecording)
{
    // Every window made gets the same services. Only a CalibrationCurve window gets
    // fnNextRecording; every other kind makes a test window.
    return [services, fnNextRecording](WillebrandRecording kind) -> IChannelWindow* {
        if (kind == WillebrandRecording::CalibrationCurve)
            return new CWillebrandCurveRcrdWnd(services, fnNextRecording);
        return new CWillebrandTestCurveRcrdWnd(services);
    };
}

} // namespace zorv
