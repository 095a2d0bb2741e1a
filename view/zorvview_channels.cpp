// The view's part in the instrument and the channels: the two timers that
// drive the session's supervision, the status-bar panes that show what it
// reports, the slope and print settings that follow the instrument, the
// commands of the four Channel menus, and the greying of what an imported
// list cannot use.
#include "view/zorvview.h"

#include "channels/channelsettingsdlg.h"
#include "channels/channelstart.h"
#include "channels/countercalibrationdlg.h"
#include "channels/cuvettesignalwnd.h"
#include "channels/debugdlg.h"
#include "channels/indicatorstatic.h"
#include "channels/shapedatadlg.h"
#include "instrument/measurementengine.h"
#include "res/commandids.h"
#include "view/channelmenu.h"
#include "view/slopeparamsdlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace zorv {
namespace {


// The menu at a position of the menu bar, null when there is none.
QMenu* MenuAt(QMenuBar* pBar, int nPos)
{
    const QList<QAction*> items = pBar ? pBar->actions() : QList<QAction*>();
    return nPos >= 0 && nPos < items.size() ? items[nPos]->menu() : nullptr;
}

void EnableItems(QMenu* pMenu, std::initializer_list<int> positions, bool bEnable)
{
    if (!pMenu)
        return;
    const QList<QAction*> items = pMenu->actions();
    for (int nPos : positions)
        if (nPos < items.size())
            items[nPos]->setEnabled(bEnable);
}

} // namespace

void CZorvView::OnTimer(int nIDEvent)
{
    if (nIDEvent == 1)
        m_pSession->OnTimer1();
    else if (nIDEvent == 2)
        m_pSession->OnTimer2();
}

void CZorvView::ConnectSession()
{
    CInstrumentSession* s = m_pSession;
    connect(s, &CInstrumentSession::startupOpenDue, this, &CZorvView::OnStartupOpen);
    connect(s, &CInstrumentSession::instrumentSettingsChosen, this, &CZorvView::ReloadSlopeSettings);
    connect(s, &CInstrumentSession::channelMenuCalibrated, this, &CZorvView::SetChannelMenuCalibrated);
    connect(s, &CInstrumentSession::indicatorsDisabled, this, &CZorvView::SetIndicatorsDisabled);
    connect(s, &CInstrumentSession::indicatorTexts, this, &CZorvView::SetIndicatorTexts);
    connect(s, &CInstrumentSession::deviceTextChanged, this, &CZorvView::SetDeviceText);
}

void CZorvView::OnStartupOpen()
{
    if (m_pDocument)
        m_pDocument->OnFileOpen();
}

void CZorvView::AddInstrumentSettingsReload(std::function<void()> reload)
{
    if (reload)
        m_instrumentSettingsReloads.push_back(std::move(reload));
}

void CZorvView::ReloadSlopeSettings()
{
    // Read before the instrument was known, they came from the sections
    // without its suffix; from now on they are the instrument's own.
    LoadSlopeSettings();
    if (m_dlgSlope)
        m_dlgSlope->m_nHalfInterval = m_nSlopeHalfInterval;
    for (const auto& reload : m_instrumentSettingsReloads)
        reload();
}

void CZorvView::SetChannelMenuCalibrated(int nChannel, bool bCalibrated)
{
    zorv::SetChannelMenuCalibrated(m_pFrame ? m_pFrame->GetFrameMenuBar() : nullptr, nChannel, bCalibrated);
}

CIndicatorStatic* CZorvView::GetTemperatureIndicator(int nChannel)
{
    return nChannel >= 0 && nChannel < 4 ? m_pTemperature[nChannel].data() : nullptr;
}

CIndicatorStatic* CZorvView::GetStirringIndicator(int nChannel)
{
    return nChannel >= 0 && nChannel < 4 ? m_pStirring[nChannel].data() : nullptr;
}

void CZorvView::SetIndicatorsDisabled(int nChannel, bool bDisabled)
{
    if (CIndicatorStatic* p = GetTemperatureIndicator(nChannel))
        p->SetDisabled(bDisabled);
    if (CIndicatorStatic* p = GetStirringIndicator(nChannel))
        p->SetDisabled(bDisabled);
}

void CZorvView::SetIndicatorTexts(int nChannel, const QString& temperature, const QString& stirring)
{
    if (CIndicatorStatic* p = GetTemperatureIndicator(nChannel)) {
        p->setText(temperature);
        p->update(); // the colour may change under an unchanged text
    }
    if (CIndicatorStatic* p = GetStirringIndicator(nChannel)) {
        p->setText(stirring);
        p->update();
    }
}

void CZorvView::SetDeviceText(const QString& text)
{
    if (m_pDeviceText)
        m_pDeviceText->setText(text);
}

void CZorvView::RegisterChannelCommands()
{
    // The frame may keep a handler longer than the view lives.
    const QPointer<CZorvView> self(this);
    auto command = [&](int nId, std::function<void(CZorvView&)> fn) {
        m_pFrame->SetCommandHandler(nId, [self, fn] {
            if (self)
                fn(*self);
        });
    };
    for (int ch = 0; ch < 4; ++ch) {
        command(kChannelCalibrateId[ch], [ch](CZorvView& v) { v.CalibrateWithWater(ch); });
        command(kChannelSettingsId[ch], [ch](CZorvView& v) { v.OnChannelSettings(ch); });
    }
    command(ID_SHAPE_NEW, [](CZorvView& v) { v.OnShapeNew(); });
    command(ID_SHAPE_VIEW, [](CZorvView& v) { v.OnShapeView(); });
    command(ID_COUNTER_NEW, [](CZorvView& v) { v.OnCounterNew(); });
    command(ID_COUNTER_VIEW, [](CZorvView& v) { v.OnCounterView(); });
    command(ID_COUNTER_CALIBRATION, [](CZorvView& v) { v.OnCounterCalibration(); });
    command(ID_VWF_CALCULATION, [](CZorvView& v) { v.OnVwfCalculation(); });
    command(ID_DEBUG_COUNTER, [](CZorvView& v) { v.OnDebugCounter(); });
    command(ID_DEBUG_LED, [](CZorvView& v) { v.OnDebugLed(); });
}

void CZorvView::CalibrateWithWater(int nChannel)
{
    // Refused, doing nothing, while another user holds the channel.
    m_pSession->GetWaterCalibration().CalibrateWithWater(nChannel);
}

void CZorvView::OnChannelSettings(int nChannel)
{
    if (nChannel < 0 || nChannel >= 4 ||
        !ChannelUseAllows(kChannelSettingsId[nChannel], m_pSession->GetOccupancy().GetUse(nChannel)))
        return;
    CChannelSettings& s = m_pSession->GetChannelSettings();
    CChannelSettingsDlg dlg(this, nChannel, s.m_nRecordLen[nChannel], s.m_nSndSgnlTime[nChannel],
                            s.m_nRandomization[nChannel], &m_engine);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    ChannelSettingsValues values{s.m_nRecordLen[nChannel], s.m_nSndSgnlTime[nChannel], s.m_nRandomization[nChannel],
                                 s.m_nRPM[nChannel],       s.m_nTemperature[nChannel], s.m_bTemperatureOff[nChannel]};
    ApplyChannelSettings(nChannel, dlg.GetAnswer(), values, g_settings, m_engine);
    s.m_nRecordLen[nChannel] = values.nRecordLen;
    s.m_nSndSgnlTime[nChannel] = values.nSndSgnlTime;
    s.m_nRandomization[nChannel] = values.nRandomization;
    s.m_nRPM[nChannel] = values.nRPM;
    s.m_nTemperature[nChannel] = values.nTemperature;
    s.m_bTemperatureOff[nChannel] = values.bTemperatureOff;
}

void CZorvView::OnShapeNew()
{
    CChannelClaim claim(m_pSession->GetOccupancy(), 0, ChannelUse::ShapeFactor);
    if (claim.Held())
        RunShapeFactor(std::move(claim));
}

void CZorvView::OnShapeView()
{
    if (!m_pShapeDlg)
        m_pShapeDlg = new CShapeDataDlg(m_pDocument, this);
    m_pShapeDlg->show();
    m_pShapeDlg->raise();
}

void CZorvView::OnCounterNew()
{
    // The second passes on a timer rather than blocking the user interface;
    // channel 1 is held meanwhile, so nothing else can start on it.
    if (m_counterDelay.isActive())
        return;
    CChannelClaim claim(m_pSession->GetOccupancy(), 0, ChannelUse::Counter);
    if (!claim.Held())
        return;
    m_counterClaim = std::move(claim);
    m_counterDelay.start();
}

void CZorvView::OnCounterDelayElapsed()
{
    m_counterDelay.stop();
    if (m_counterClaim.Held())
        RunCounter(std::move(m_counterClaim));
}

void CZorvView::OnCounterView()
{
    if (ShowCellCountList()) {
        m_bCellCountShown = 1;
        m_nPrintSource = 2;
    }
}

void CZorvView::OnCounterCalibration()
{
    CCounterCalibrationDlg dlg(nullptr, &g_settings, &m_engine);
    dlg.DoModal();
}

void CZorvView::OnVwfCalculation()
{
    if (ShowWillebrandResult())
        m_nPrintSource = 1;
}

void CZorvView::OnDebugCounter() { ShowCounterRecalc(); }

void CZorvView::OnDebugLed()
{
    CDebugDlg dlg(nullptr, &m_engine);
    dlg.DoModal();
}

void CZorvView::SetImportedMode(bool bImported)
{
    m_bImported = bImported ? 1 : 0;
    if (!m_pFrame)
        return;
    const bool bEnable = !bImported;
    QMenuBar* pBar = m_pFrame->GetFrameMenuBar();
    // The four Channel menus, then the frame's busy flag, which disables
    // every channel command (the tool bar's buttons too).
    for (int ch = 0; ch < 4; ++ch)
        if (QMenu* pMenu = MenuAt(pBar, MENU_CHANNEL1 + ch))
            pMenu->menuAction()->setEnabled(bEnable);
    m_pFrame->SetBusy(bImported);
    EnableItems(MenuAt(pBar, MENU_VIEW), {0}, bEnable);          // Slope...
    EnableItems(MenuAt(pBar, MENU_FILE), {2, 3, 4, 6}, bEnable); // Save, Save As, Save checked, Import
    EnableItems(MenuAt(pBar, MENU_EDIT), {0, 1}, bEnable);       // Edit, Delete
    if (pBar)
        pBar->update();
}

} // namespace zorv
