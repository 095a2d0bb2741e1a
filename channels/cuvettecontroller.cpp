#include "channels/cuvettecontroller.h"

#include "channels/channelsettingsdlg.h"
#include "channels/procedurerun.h"
#include "channels/recordappend.h"
#include "instrument/measurementengine.h"
#include "lib/clock.h"
#include "lib/prompt.h"
#include "records/listdataitem.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "session/channelsettings.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace zorv {
namespace {

std::atomic<bool> g_bWindowRecording[CHANNEL_COUNT];

bool IsChannel(int ch) { return ch >= 0 && ch < CHANNEL_COUNT; }

QString ChannelNumberText(int nTextId, int nChannel)
{
    return LoadText(nTextId)
        .replace(QLatin1String("%d"), QString::number(nChannel + 1))
        .replace(QLatin1String("%%"), QLatin1String("%"));
}

} // namespace

bool IsChannelWindowRecording(int ch) { return IsChannel(ch) && g_bWindowRecording[ch].load(); }

void CEngineCuvetteAccess::ResetChannelData(int ch) { m_engine.ResetChannelData(ch); }
int CEngineCuvetteAccess::GetPointCount(int ch) { return m_engine.GetPointCount(ch); }
double CEngineCuvetteAccess::GetLightLevel(int ch, int i) { return m_engine.GetLightLevel(ch, i); }
double CEngineCuvetteAccess::GetMeanRadius(int ch, int i) { return m_engine.GetMeanRadius(ch, i); }
void CEngineCuvetteAccess::StirrerOn(int ch) { m_engine.StirrerOn(ch); }
void CEngineCuvetteAccess::StirrerOff(int ch) { m_engine.StirrerOff(ch); }
void CEngineCuvetteAccess::SetStateStirring(int ch) { m_engine.SetStateStirring(ch); }
void CEngineCuvetteAccess::SetStateRecording(int ch) { m_engine.SetStateRecording(ch); }

bool IsChannelDevicePresent(CMeasurementEngine& engine, int ch)
{
    if (!IsChannel(ch))
        return false;
    if (engine.IsReadingThreadRunning(ch))
        return true;
    return ch == 1 && engine.IsTwoChannelMode();
}

bool CEngineCuvetteAccess::IsDevicePresent(int ch) { return IsChannelDevicePresent(m_engine, ch); }

void CEngineCuvetteAccess::TakeCurves(int ch, int nCount, CListDataItem& item)
{
    TakeChannelCurves(m_engine, ch, nCount, item);
}

CCuvetteController::CCuvetteController(ICuvetteEngine& engine, ICuvetteWndView& view,
                                       const CuvetteWndServices& services)
    : m_engine(engine)
    , m_view(view)
    , m_services(services)
    , m_settings(services.pSettings ? *services.pSettings : g_settings)
{
    m_nStartMs = Clock().NowMs();
}

CCuvetteController::~CCuvetteController() { SetRecording(false); }

void CCuvetteController::SetRecording(bool bRecording)
{
    if (m_bRecording == bRecording)
        return;
    m_bRecording = bRecording;
    if (IsChannel(m_nChannel))
        g_bWindowRecording[m_nChannel] = bRecording;
}

int64_t CCuvetteController::GetElapsedSeconds() const { return (Clock().NowMs() - m_nStartMs) / 1000; }

void CCuvetteController::TakeCalibration()
{
    m_dWaterLevel = m_settings.GetWaterValue(m_nChannel);
    m_strCalibration = m_settings.GetWaterCalibrationText(m_nChannel);
}

void CCuvetteController::Init(int nChannel, const QString& caption)
{
    m_nChannel = nChannel;
    m_strCaption = caption;
    m_nStartMs = Clock().NowMs();
    if (!IsChannel(nChannel))
        return;
    m_engine.ResetChannelData(nChannel);
    if (m_settings.LoadWaterCalibration(nChannel)) {
        m_view.SetButtonText(LoadText(IDS_START));
        TakeCalibration();
    } else {
        AfxMessageBox(IDS_NOT_CALIBRATED);
        m_view.SetButtonText(LoadText(IDS_CALIBRATION));
    }
    m_bCalibratedMode = true;
    TakeTimes();
    StartStop();
}

void CCuvetteController::TakeTimes()
{
    ChannelTimes times;
    if (const CChannelSettings* s = m_services.pChannelSettings) {
        times.nRecordLen = s->m_nRecordLen[m_nChannel];
        times.nSndSgnlTime = s->m_nSndSgnlTime[m_nChannel];
        times.nRandomization = s->m_nRandomization[m_nChannel];
    }
    // Out-of-range values from the settings would read before the curve,
    // divide by zero or run past the curves' 24 hours.
    times = ClampChannelTimes(times);
    m_nRecordLen = m_nExtensionStep = times.nRecordLen;
    m_nSndSgnlTime = times.nSndSgnlTime;
    m_nCheckPoint = times.nRandomization * POINTS_PER_SECOND;
}

bool CCuvetteController::InitGuided(int nChannel, const QString& caption, int nRecordLen, int nSndSgnlTime)
{
    m_nChannel = nChannel;
    m_strCaption = caption;
    m_nStartMs = Clock().NowMs();
    m_bGuidedStart = true;
    m_bCalibratedMode = false;
    if (!IsChannel(nChannel))
        return false;
    m_engine.ResetChannelData(nChannel);
    TakeTimes();
    m_nRecordLen = m_nExtensionStep = std::clamp(nRecordLen, RECORD_LEN_MIN, RECORD_LEN_MAX);
    m_nSndSgnlTime = std::clamp(nSndSgnlTime, 0, m_nRecordLen);
    if (!m_settings.LoadWaterCalibration(nChannel)) {
        m_view.SetButtonText(LoadText(IDS_CALIBRATION));
        return false;
    }
    m_view.SetButtonText(LoadText(IDS_START));
    TakeCalibration();
    return true;
}

void CCuvetteController::RestartChannel()
{
    m_bNeedToDraw = false;
    m_engine.ResetChannelData(m_nChannel);
    m_nStartMs = Clock().NowMs();
}

void CCuvetteController::Close()
{
    m_bClosing = true;
    m_view.RequestClose();
}

void CCuvetteController::StartStop()
{
    // Asked to be closed: a click that comes before the owner does starts nothing.
    if (m_bClosing)
        return;
    if (m_bRecording) {
        // A recording is stopped even if its calibration has aged meanwhile.
        StopRecording();
    } else if (!m_settings.IsWaterCalibrated(m_nChannel)) {
        // A window still hidden shows when the calibration ends; when none
        // can start, at once, with its Calibration button.
        if (!m_view.CalibrateWithWater([this](bool) { OnCalibrationDone(); }))
            m_view.ShowWindow();
    } else {
        StartRecording();
    }
    m_view.Repaint();
}

void CCuvetteController::OnCalibrationDone()
{
    if (!m_settings.LoadWaterCalibration(m_nChannel)) {
        // Nothing can be recorded here: the window goes rather than hold the channel.
        Close();
        return;
    }
    m_view.SetButtonText(LoadText(IDS_START));
    TakeCalibration();
    m_view.ShowWindow();
    m_view.Repaint();
}

void CCuvetteController::StartRecording()
{
    SetRecording(true);
    m_view.SetButtonText(LoadText(IDS_STOP));
    m_view.ResetPaneRanges();
    m_bNeedToDraw = false;
    m_bSignalGiven = false;
    m_bDeviceLost = false;
    m_bContinueWithheld = false;
    if (m_bGuidedStart) {
        // The guided steps stirred already; the points since their reset count.
        m_bStirringOver = true;
        m_nScrollMax = 0;
        m_nScrollPos = 0;
        m_view.SetScroll(0, 0);
        m_engine.SetStateRecording(m_nChannel);
        m_engine.StirrerOn(m_nChannel);
        m_view.ShowWindow();
        return;
    }
    m_bStirringOver = false;
    m_engine.ResetChannelData(m_nChannel);
    m_nStartMs = Clock().NowMs();
    m_nScrollMax = 0;
    m_nScrollPos = 0;
    m_view.SetScroll(0, 0);
    m_engine.StirrerOn(m_nChannel);
    m_engine.SetStateStirring(m_nChannel);
    m_view.ShowStirringWait(m_nCheckPoint / POINTS_PER_SECOND);
}

void CCuvetteController::StopRecording()
{
    if (m_view.IsRecordSaveDlgOpen())
        return;
    // The record ends here, however long the dialog stays open.
    m_nPointsAtStop = m_engine.GetPointCount(m_nChannel);
    m_view.OpenRecordSaveDlg(m_bNeedToDraw);
    m_view.EnableContinue(!m_bContinueWithheld);
}

void CCuvetteController::OnTimer()
{
    const int64_t elapsed = GetElapsedSeconds();
    if (m_bRecording) {
        if (m_bNeedToDraw && !m_bSignalGiven && elapsed >= m_nSndSgnlTime) {
            m_bSignalGiven = true;
            m_view.SoundSignal();
        }
        // Counted from the check point: before it the stirring phase runs.
        if (m_bNeedToDraw && elapsed > m_nRecordLen)
            StartStop();
        // Not before a first point: there is no point before it to take.
        if (!m_bNeedToDraw && m_engine.GetPointCount(m_nChannel) >= std::max(1, m_nCheckPoint) &&
            (!m_bCalibratedMode || m_bCheckArmed))
            CaptureCheckPoint();
    }
    if (m_bRecording)
        WatchDevice();
    UpdateScroll();
    m_view.Repaint();
}

void CCuvetteController::CaptureCheckPoint()
{
    m_nStartMs = Clock().NowMs();
    const int nCheck = std::max(1, m_nCheckPoint) - 1;
    m_dCheckLightLevel = m_engine.GetLightLevel(m_nChannel, nCheck);
    m_dCheckMeanRadius = m_engine.GetMeanRadius(m_nChannel, nCheck);
    if (m_bCalibratedMode && m_dCheckLightLevel > m_dWaterLevel) {
        // Both before the message: its loop runs further ticks, which must
        // neither show it again nor go on recording.
        m_bCheckArmed = false;
        SetRecording(false);
        Prompt().MessageWithCaption(ChannelNumberText(IDS_ABOVE_100, m_nChannel), LoadText(IDS_ABOVE_100_CAPTION),
                                    MB_OK | MB_ICONSTOP, IDS_ABOVE_100);
        m_engine.StirrerOff(m_nChannel);
        Close();
    }
    m_bNeedToDraw = true;
    if (m_bRecording && m_view.IsRecordSaveDlgOpen()) {
        // Stopped during the stirring phase: the record reaches the check point at least.
        m_nPointsAtStop = std::max(m_nPointsAtStop, m_nCheckPoint);
        m_view.EnableSave(true);
    }
}

void CCuvetteController::WatchDevice()
{
    if (m_engine.IsDevicePresent(m_nChannel)) {
        if (m_bDeviceLost) {
            // Back again: the new reading thread started the channel idle.
            m_bDeviceLost = false;
            if (m_bStirringOver)
                m_engine.SetStateRecording(m_nChannel);
            else
                m_engine.SetStateStirring(m_nChannel);
        }
        return;
    }
    if (m_bDeviceLost)
        return;
    // Flagged first: the message's loop runs further ticks.
    m_bDeviceLost = true;
    if (!m_bNeedToDraw && !m_bGuidedStart) {
        EndForLostDevice();
        return;
    }
    // A device plugged in again starts with its stirrer off and knows nothing
    // of this recording: going on would only add a flat tail to the record.
    m_bContinueWithheld = true;
    StopRecording();
    m_view.EnableContinue(false);
    Prompt().MessageWithCaption(LoadText(IDS_DEVICE_NOT_FOUND), m_strCaption, MB_OK | MB_ICONEXCLAMATION,
                                IDS_DEVICE_NOT_FOUND);
}

void CCuvetteController::EndForLostDevice()
{
    // All before the message: its loop runs further ticks, the device may
    // come back in it, and this window must start nothing more. A Stop in
    // the stirring phase left a record-save dialog that now has nothing to save.
    SetRecording(false);
    m_bClosing = true;
    m_view.CloseRecordSaveDlg();
    m_view.CloseStirringWait();
    m_engine.StirrerOff(m_nChannel);
    Prompt().MessageWithCaption(LoadText(IDS_DEVICE_NOT_FOUND), m_strCaption, MB_OK | MB_ICONEXCLAMATION,
                                IDS_DEVICE_NOT_FOUND);
    // Asked only now: the window holds its channel while the message is up.
    m_view.RequestClose();
}

void CCuvetteController::UpdateScroll()
{
    const int nPoints = IsChannel(m_nChannel) ? m_engine.GetPointCount(m_nChannel) : 0;
    m_nScrollMax = std::max(nPoints / POINTS_PER_SECOND - 1, 0);
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nScrollMax);
    m_view.SetScroll(m_nScrollMax, m_nScrollPos);
}

void CCuvetteController::OnScroll(int nPos)
{
    m_nScrollPos = std::clamp(nPos, 0, m_nScrollMax);
    m_view.Repaint();
}

void CCuvetteController::OnSaveRecordResult(const RecordSaveAnswer& answer)
{
    OnSaveResult(answer.nResult, [this, &answer](CListDataItem& item) {
        if (m_services.pHistories)
            answer.EnterIntoHistories(*m_services.pHistories, m_nChannel);
        item.m_nType = RECORD_MEASUREMENT;
        answer.FillRecord(item);
    });
}

bool CCuvetteController::OnSaveResult(int nResult, const RecordFill& fill)
{
    if (nResult == SAVE_RESULT_NONE)
        return false;
    bool bStored = false;
    // Only a recording takes an answer: a second one (clicks queued behind
    // the first) finds it over and stores nothing again.
    if (m_bRecording) {
        switch (nResult) {
        case SAVE_RESULT_SAVE:
            if (m_bNeedToDraw) {
                Save(fill);
                bStored = true;
            }
            break;
        case SAVE_RESULT_CANCEL:
            SetRecording(false);
            m_view.Repaint();
            EndRecording();
            break;
        case SAVE_RESULT_CONTINUE:
            // Refused after a device loss: the dialog stays for Save or Cancel.
            if (m_bContinueWithheld)
                return false;
            Continue();
            break;
        default: break;
        }
    }
    m_view.CloseRecordSaveDlg();
    return bStored;
}

void CCuvetteController::Save(const RecordFill& fill)
{
    SetRecording(false);
    m_bNeedToDraw = false;
    m_view.SetButtonText(LoadText(IDS_START));
    m_view.Repaint();

    CListDataItem item;
    item.m_nFrequency = POINTS_PER_SECOND;
    m_engine.TakeCurves(m_nChannel, m_nPointsAtStop, item);
    fill(item);
    item.m_dWaterLevel = m_dWaterLevel;
    item.m_dCheckLightLevel = m_dCheckLightLevel;
    item.m_dCheckMeanRadius = m_dCheckMeanRadius;
    item.m_strCalibration = m_strCalibration;
    StampProcedureRecord(item, m_settings, m_nChannel);
    item.m_nModel = m_services.fnModel ? m_services.fnModel() : 0;
    item.m_nSerialNumber = m_services.fnSerial ? m_services.fnSerial() : 0;
    item.m_bCalibrated = m_bCalibratedMode ? 1 : 0;
    item.m_nCheckPoint = m_nCheckPoint;

    if (m_services.pDocument)
        AddAndAppendRecord(*m_services.pDocument, item, [this] { m_engine.ResetChannelData(m_nChannel); });
    EndRecording();
}

void CCuvetteController::Continue()
{
    if (m_engine.GetPointCount(m_nChannel) / POINTS_PER_SECOND <= m_nRecordLen)
        return; // stopped early: the recording runs on to its length
    // No longer than the curves can hold with the stirring phase.
    const int nLonger = std::min(m_nRecordLen + m_nExtensionStep, RECORD_LEN_MAX);
    if (nLonger <= m_nRecordLen)
        return;
    m_nRecordLen = nLonger;
    m_nScrollPos = std::min(m_nScrollPos + m_nExtensionStep, m_nScrollMax);
    m_view.SetScroll(m_nScrollMax, m_nScrollPos);
    m_view.Repaint();
}

void CCuvetteController::EndRecording()
{
    m_engine.StirrerOff(m_nChannel);
    if (m_fnRecordingEnded)
        m_fnRecordingEnded();
    Close();
}

void CCuvetteController::Discard()
{
    if (!m_bRecording)
        return;
    SetRecording(false);
    m_bNeedToDraw = false;
    m_view.CloseRecordSaveDlg();
    m_view.CloseStirringWait();
    EndRecording();
}

void CCuvetteController::OnStirringWaitDone(int nChannel, int nResult)
{
    if (m_bRecording) {
        if (nResult == 1) {
            m_bStirringOver = true;
            m_engine.SetStateRecording(m_nChannel);
            m_view.ShowWindow();
        } else {
            SetRecording(false);
            m_bNeedToDraw = false;
            m_view.CloseRecordSaveDlg();
            m_engine.StirrerOff(nChannel);
            Close();
        }
    }
    m_view.CloseStirringWait();
}

void CCuvetteController::OnClose()
{
    if (m_bRecording)
        StartStop();
    else
        Close();
}

void CCuvetteController::OnInstrumentButton(ButtonAction action)
{
    if (action == ButtonAction::StartStop)
        StartStop();
    else if (action == ButtonAction::CancelStirring && m_bRecording)
        m_view.CancelStirringWait();
}

} // namespace zorv
