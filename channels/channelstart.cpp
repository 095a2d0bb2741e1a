#include "channels/channelstart.h"

#include "channels/cuvettecontroller.h"
#include "channels/plainchannelwnd.h"
#include "channels/waitdlg.h"
#include "dialogs/modaldialog.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"
#include "res/commandids.h"
#include "res/texts.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

#include <vector>

namespace zorv {
namespace {

constexpr int kInitialisationSeconds = 14;
constexpr int kWatchMs = 1000;

// A command for the channel reaches a device: its reading thread runs and
// the device that takes the channel's commands is open.
bool TakesCommands(CMeasurementEngine& engine, int ch)
{
    if (!IsChannelDevicePresent(engine, ch))
        return false;
    return engine.m_device[engine.IsTwoChannelMode() ? 0 : ch].IsConnected();
}

// The prompt and the wait of the start sequence.
bool IsStartUse(ChannelUse use) { return use == ChannelUse::CuvettePrompt || use == ChannelUse::InitialisationWait; }

enum class CommandKind { Start, Settings, Claiming, Unchanged };

// Model codes that a command is refused on, 0 ending the list.
struct CommandRule {
    int nId;
    int nChannel;
    CommandKind kind;
    int nRefusedModels[2];
};

constexpr CommandRule kRules[] = {
    {ID_CH1_START, 0, CommandKind::Start, {0, 0}},
    {ID_CH1_CALIBRATE, 0, CommandKind::Claiming, {0, 0}},
    {ID_CH1_SETTINGS, 0, CommandKind::Settings, {0, 0}},
    {ID_SHAPE_NEW, 0, CommandKind::Claiming, {0, 0}},
    {ID_COUNTER_NEW, 0, CommandKind::Claiming, {220, 0}},
    {ID_COUNTER_CALIBRATION, 0, CommandKind::Claiming, {220, 0}},
    {ID_EAP_RECORDING, 0, CommandKind::Claiming, {220, 230}},
    {ID_SAP_RECORDING, 0, CommandKind::Claiming, {220, 230}},
    {ID_CH2_START, 1, CommandKind::Start, {0, 0}},
    {ID_CH2_CALIBRATE, 1, CommandKind::Claiming, {0, 0}},
    {ID_CH2_SETTINGS, 1, CommandKind::Settings, {0, 0}},
    {ID_CH3_START, 2, CommandKind::Start, {0, 0}},
    {ID_CH3_CALIBRATE, 2, CommandKind::Claiming, {0, 0}},
    {ID_CH3_SETTINGS, 2, CommandKind::Settings, {0, 0}},
    {ID_CH4_START, 3, CommandKind::Start, {0, 0}},
    {ID_CH4_CALIBRATE, 3, CommandKind::Claiming, {0, 0}},
    {ID_CH4_SETTINGS, 3, CommandKind::Settings, {0, 0}},
    {ID_VWF_CALCULATION, -1, CommandKind::Unchanged, {0, 0}},
    {ID_FILE_PRINT_PREVIEW, -1, CommandKind::Unchanged, {0, 0}},
    {ID_DOSE_REPORT, -1, CommandKind::Unchanged, {0, 0}},
};

const CommandRule* FindRule(int nCommandId)
{
    for (const CommandRule& r : kRules)
        if (r.nId == nCommandId)
            return &r;
    return nullptr;
}

// Whether the channel's user leaves the command to the user.
bool UseAllows(CommandKind kind, ChannelUse use)
{
    switch (kind) {
    case CommandKind::Start:
        // Start again while the prompt is up shows it again.
        return use == ChannelUse::None || use == ChannelUse::CuvettePrompt;
    case CommandKind::Settings:
        // The settings are only sent; windows and procedures take them as they start.
        return use == ChannelUse::None || use == ChannelUse::CuvettePrompt ||
               use == ChannelUse::InitialisationWait;
    default:
        return use == ChannelUse::None;
    }
}

} // namespace

bool ChannelUseAllows(int nCommandId, ChannelUse use)
{
    const CommandRule* r = FindRule(nCommandId);
    return r && r->kind != CommandKind::Unchanged && UseAllows(r->kind, use);
}

CommandState ChannelCommandState(int nCommandId, const ChannelCommandContext& c)
{
    const CommandRule* r = FindRule(nCommandId);
    if (!r || r->kind == CommandKind::Unchanged)
        return CommandState::Unchanged;
    const int ch = r->nChannel;
    const bool bDevice = c.bOneChannelDevice[ch] || (ch < 2 && c.bTwoChannelDevice);
    bool bEnabled = bDevice && c.bDeviceReady && !c.bBusy && UseAllows(r->kind, c.use[ch]);
    for (int nModel : r->nRefusedModels)
        if (nModel != 0 && c.nModel == nModel)
            bEnabled = false;
    return bEnabled ? CommandState::Enabled : CommandState::Disabled;
}

QRect ChannelQuarter(int ch, const QRect& screen)
{
    const int cx = screen.width();
    const int cy = screen.height();
    const int left = (ch == 1 || ch == 3) ? cx / 2 : 0;
    const int right = (ch == 1 || ch == 3) ? cx : cx / 2;
    const int top = ch < 2 ? cy / 2 : 0;
    const int bottom = ch < 2 ? cy : cy / 2;
    // Right and bottom are exclusive edges.
    return QRect(QPoint(screen.left() + left, screen.top() + top), QSize(right - left, bottom - top));
}

QPoint ChannelCorner(int ch, const QRect& screen) { return ChannelQuarter(ch, screen).topLeft(); }

QRect ChannelScreen()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

QRect ClientRectInFrame(const QRect& frame, const QMargins& margins) { return frame.marginsRemoved(margins); }

namespace {

QMargins FrameMarginsOf(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

QMargins ExpectedFrameMargins(const QWidget* pWnd)
{
    if (pWnd) {
        const QMargins own = FrameMarginsOf(pWnd);
        if (!own.isNull())
            return own;
    }
    // Before its first showing the window system has not framed it yet: a
    // main window of the program that it has framed stands for it.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == pWnd || !top->isVisible() || top->windowType() != Qt::Window ||
            (top->windowFlags() & Qt::FramelessWindowHint))
            continue;
        const QMargins m = FrameMarginsOf(top);
        if (!m.isNull())
            return m;
    }
    return QMargins();
}

void PlaceInChannelQuarter(QWidget* pWnd, int nChannel, bool bFill)
{
    if (!pWnd)
        return;
    const QRect quarter = ChannelQuarter(nChannel, ChannelScreen());
    if (bFill)
        pWnd->resize(ClientRectInFrame(quarter, ExpectedFrameMargins(pWnd)).size());
    // A top-level window's move() places its frame; before the first showing
    // the window system is asked to put the frame's corner there. (A client
    // area placed at the corner would leave the title bar of a top quarter
    // above the screen.)
    pWnd->move(quarter.topLeft());
}

int ChannelOfStartCommand(int nCommandId)
{
    for (int ch = 0; ch < 4; ++ch)
        if (kChannelStartId[ch] == nCommandId)
            return ch;
    return -1;
}

const std::array<int, 20>& CChannelStartSequence::UpdatedCommands()
{
    static const std::array<int, 20> ids = [] {
        std::array<int, 20> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = kRules[i].nId;
        return a;
    }();
    return ids;
}

CChannelStartSequence::CChannelStartSequence(IChannelStartHost& host, QWidget* pFrame, CUsbDeviceList* pDevices,
                                             CChannelOccupancy& occupancy, CMeasurementEngine& engine,
                                             CSettingsStore& settings, QObject* parent)
    : QObject(parent), m_host(host), m_pFrame(pFrame), m_pDevices(pDevices), m_occupancy(occupancy),
      m_engine(engine), m_settings(settings), m_fnWindow(PlainChannelWindowFactory())
{
    const QRect screen = ChannelScreen();
    for (int ch = 0; ch < 4; ++ch) {
        const QString caption = ChannelCaption(ch);
        const QPoint corner = ChannelCorner(ch, screen);
        auto* pWait = new CWaitDlg(LoadText(IDS_INITIALIZING), caption, kInitialisationSeconds, ch, corner.x(),
                                   corner.y());
        // Queued as the wait's notice is: this handler takes the wait's window away.
        connect(pWait, &CWaitDlg::WaitDone, this, &CChannelStartSequence::OnChannelReady, Qt::QueuedConnection);
        m_pInitWaitDlg[ch] = pWait;
        m_pInsertDlg[ch] = new CInsertCuvetteDlg(caption, ch, corner.x(), corner.y());
    }
}

CChannelStartSequence::~CChannelStartSequence()
{
    // What is still open goes, and frees its channel.
    for (WindowSlot* slot : {&m_pChannelWnd[0], &m_pChannelWnd[1], &m_pChannelWnd[2], &m_pChannelWnd[3],
                             &m_pWillebrandWnd}) {
        if (!slot->pWnd)
            continue;
        for (int ch = 0; ch < 4; ++ch) {
            m_occupancy.Release(ch, ChannelUse::ChannelWindow, slot->pWnd);
            m_occupancy.Release(ch, ChannelUse::WillebrandWindow, slot->pWnd);
        }
        if (QWidget* w = slot->pWidget.data()) {
            disconnect(w, nullptr, this, nullptr);
            delete w;
        }
    }
    for (int ch = 0; ch < 4; ++ch) {
        m_occupancy.Release(ch, ChannelUse::CuvettePrompt, this);
        m_occupancy.Release(ch, ChannelUse::InitialisationWait, this);
        delete m_pInsertDlg[ch].data();
        delete m_pInitWaitDlg[ch].data();
    }
}

IChannelWindow* CChannelStartSequence::GetChannelWnd(int ch) const
{
    return ch >= 0 && ch < 4 && m_pChannelWnd[ch].IsOpen() ? m_pChannelWnd[ch].pWnd : nullptr;
}

IChannelWindow* CChannelStartSequence::GetWillebrandWnd() const
{
    return m_pWillebrandWnd.IsOpen() ? m_pWillebrandWnd.pWnd : nullptr;
}

void CChannelStartSequence::ShowPrompt(int ch)
{
    CInsertCuvetteDlg* pDlg = m_pInsertDlg[ch];
    if (!pDlg)
        return;
    if (!pDlg->IsCreated()) {
        pDlg->Create(this, m_pFrame);
        return;
    }
    pDlg->showNormal();
    pDlg->raise();
}

bool CChannelStartSequence::OnChannelStart(int nCommandId) { return StartChannel(ChannelOfStartCommand(nCommandId)); }

bool CChannelStartSequence::StartChannel(int ch)
{
    if (ch < 0 || ch >= 4)
        return true;
    const ChannelUse use = m_occupancy.GetUse(ch);
    if (use == ChannelUse::CuvettePrompt && m_occupancy.GetHolder(ch) == this) {
        // Start while its prompt is up: the prompt again.
        m_engine.SetStateWaitCuvette(ch);
        ShowPrompt(ch);
        return true;
    }
    // The wait, a window or a procedure has the channel: Start is ignored.
    if (use != ChannelUse::None)
        return true;
    if (!m_settings.LoadWaterCalibration(ch)) {
        // The user starts again after calibrating.
        m_host.CalibrateWithWater(ch);
        return true;
    }
    if (!m_occupancy.Claim(ch, ChannelUse::CuvettePrompt, this))
        return true;
    // Its own code replaces an idle code still owed.
    m_bIdleOwed[ch] = false;
    m_engine.SetStateWaitCuvette(ch);
    ShowPrompt(ch);
    UpdateWatch();
    return true;
}

bool CChannelStartSequence::OnPromptResult(int ch, int nResult)
{
    if (ch < 0 || ch >= 4)
        return true;
    // An answer while the wait or a window exists changes nothing.
    if (m_occupancy.GetUse(ch) != ChannelUse::CuvettePrompt || m_occupancy.GetHolder(ch) != this)
        return true;
    if (nResult == 1) {
        m_occupancy.Hand(ch, ChannelUse::CuvettePrompt, this, ChannelUse::InitialisationWait, this);
        m_engine.SetStateInitializing(ch);
        if (CWaitDlg* pWait = m_pInitWaitDlg[ch])
            pWait->Create(m_pFrame);
    } else {
        SetIdle(ch);
        m_occupancy.Release(ch, ChannelUse::CuvettePrompt, this);
        UpdateWatch();
    }
    return true;
}

void CChannelStartSequence::OnChannelReady(int ch, int nResult)
{
    if (ch < 0 || ch >= 4)
        return;
    CWaitDlg* pWait = m_pInitWaitDlg[ch];
    if (pWait)
        pWait->DestroyWindow();
    if (m_occupancy.GetUse(ch) != ChannelUse::InitialisationWait || m_occupancy.GetHolder(ch) != this)
        return;
    if (nResult != CWaitDlg::WAIT_ELAPSED) {
        SetIdle(ch);
        m_occupancy.Release(ch, ChannelUse::InitialisationWait, this);
        UpdateWatch();
        return;
    }
    // Gone since the last look: no window for an absent device.
    if (!IsChannelDevicePresent(m_engine, ch)) {
        EndStart(ch);
        ShowDeviceNotFound(ch);
        return;
    }
    // A prompt shown again meanwhile has nothing left to confirm.
    if (CInsertCuvetteDlg* pPrompt = m_pInsertDlg[ch])
        pPrompt->hide();
    IChannelWindow* pWnd = m_fnWindow ? m_fnWindow(ch) : nullptr;
    if (!pWnd) {
        SetIdle(ch);
        m_occupancy.Release(ch, ChannelUse::InitialisationWait, this);
        UpdateWatch();
        return;
    }
    m_occupancy.Hand(ch, ChannelUse::InitialisationWait, this, ChannelUse::ChannelWindow, pWnd);
    UpdateWatch();
    Keep(m_pChannelWnd[ch], pWnd);
    // Placed while still hidden: the window shows itself in its quarter when
    // its recording starts, after the stirring wait, which it would cover.
    // Window systems that place top-level windows themselves keep only the size.
    PlaceInChannelQuarter(m_pChannelWnd[ch].pWidget, ch, true);
    pWnd->Init(this, ch, ChannelCaption(ch));
}

void CChannelStartSequence::Keep(WindowSlot& slot, IChannelWindow* pWnd)
{
    slot.pWnd = pWnd;
    slot.pWidget = pWnd->GetWidget();
    if (slot.pWidget)
        connect(slot.pWidget, &QObject::destroyed, this, [this, pWnd] { Forget(pWnd); });
}

// A window gone without asking to be closed: its channel is freed all the same.
void CChannelStartSequence::Forget(IChannelWindow* pWnd)
{
    for (int ch = 0; ch < 4; ++ch) {
        if (m_pChannelWnd[ch].pWnd != pWnd)
            continue;
        m_pChannelWnd[ch] = WindowSlot();
        if (m_occupancy.Release(ch, ChannelUse::ChannelWindow, pWnd))
            SetIdle(ch);
    }
    if (m_pWillebrandWnd.pWnd == pWnd) {
        m_pWillebrandWnd = WindowSlot();
        if (m_occupancy.Release(0, ChannelUse::WillebrandWindow, pWnd))
            SetIdle(0);
    }
}

void CChannelStartSequence::OnChannelWndClosed(IChannelWindow* pWnd)
{
    int nSlot = -1;
    for (int ch = 0; ch < 4; ++ch)
        if (m_pChannelWnd[ch].pWnd == pWnd && m_pChannelWnd[ch].IsOpen())
            nSlot = ch;
    const bool bWillebrand = m_pWillebrandWnd.pWnd == pWnd && m_pWillebrandWnd.IsOpen();
    if (nSlot < 0 && !bWillebrand)
        return; // closed already
    QWidget* w = bWillebrand ? m_pWillebrandWnd.pWidget.data() : m_pChannelWnd[nSlot].pWidget.data();
    SetIdle(pWnd->GetChannel());
    disconnect(w, nullptr, this, nullptr);
    if (bWillebrand) {
        m_pWillebrandWnd = WindowSlot();
        m_occupancy.Release(0, ChannelUse::WillebrandWindow, pWnd);
    } else {
        m_pChannelWnd[nSlot] = WindowSlot();
        m_occupancy.Release(nSlot, ChannelUse::ChannelWindow, pWnd);
    }
    // Hidden now; deleted once no modal loop runs, which may have been
    // started by the window itself (a message from its timer).
    DeleteWindowLater(w);
}

void CChannelStartSequence::PostChannelWndClosed(IChannelWindow* pWnd)
{
    QMetaObject::invokeMethod(this, [this, pWnd] { OnChannelWndClosed(pWnd); }, Qt::QueuedConnection);
}

void CChannelStartSequence::OnSapRecording() { OpenWillebrand(WillebrandRecording::CalibrationCurve); }
void CChannelStartSequence::OnEapRecording() { OpenWillebrand(WillebrandRecording::TestCurve); }

void CChannelStartSequence::OpenWillebrand(WillebrandRecording kind)
{
    if (!m_fnWillebrand || !m_occupancy.Claim(0, ChannelUse::WillebrandWindow))
        return;
    IChannelWindow* pWnd = m_fnWillebrand(kind);
    if (!pWnd) {
        m_occupancy.Release(0, ChannelUse::WillebrandWindow);
        return;
    }
    m_occupancy.Hand(0, ChannelUse::WillebrandWindow, nullptr, ChannelUse::WillebrandWindow, pWnd);
    Keep(m_pWillebrandWnd, pWnd);
    pWnd->Init(this, 0,
               LoadText(kind == WillebrandRecording::CalibrationCurve ? IDS_SAP_CAPTION : IDS_EAP_CAPTION));
}

void CChannelStartSequence::OnInstrumentButton(int ch, ButtonAction action)
{
    if (ch < 0 || ch >= 4 || m_occupancy.GetHolder(ch) != this)
        return;
    const ChannelUse use = m_occupancy.GetUse(ch);
    if (action == ButtonAction::ConfirmPrompt && use == ChannelUse::CuvettePrompt && m_pInsertDlg[ch])
        m_pInsertDlg[ch]->OnOK();
    else if (action == ButtonAction::CancelInitialisation && use == ChannelUse::InitialisationWait &&
             m_pInitWaitDlg[ch])
        m_pInitWaitDlg[ch]->reject();
}

void CChannelStartSequence::SetIdle(int ch)
{
    if (ch < 0 || ch >= 4)
        return;
    m_engine.SetStateIdle(ch);
    // A device that is gone took no code: the one plugged in again gets it.
    m_bIdleOwed[ch] = !TakesCommands(m_engine, ch);
    UpdateWatch();
}

void CChannelStartSequence::EndStart(int ch)
{
    const ChannelUse use = m_occupancy.GetUse(ch);
    if (CInsertCuvetteDlg* pPrompt = m_pInsertDlg[ch])
        pPrompt->hide();
    if (CWaitDlg* pWait = m_pInitWaitDlg[ch])
        pWait->DestroyWindow();
    SetIdle(ch);
    m_occupancy.Release(ch, use, this);
    UpdateWatch();
}

void CChannelStartSequence::ShowDeviceNotFound(int ch)
{
    Prompt().MessageWithCaption(LoadText(IDS_DEVICE_NOT_FOUND), ChannelCaption(ch), MB_OK | MB_ICONEXCLAMATION,
                                IDS_DEVICE_NOT_FOUND);
}

void CChannelStartSequence::WatchDevices()
{
    std::vector<int> lost;
    for (int ch = 0; ch < 4; ++ch) {
        if (m_bIdleOwed[ch]) {
            if (!m_occupancy.IsFree(ch)) {
                m_bIdleOwed[ch] = false; // its new user has sent a code of its own
            } else if (TakesCommands(m_engine, ch)) {
                m_bIdleOwed[ch] = false;
                m_engine.SetStateIdle(ch);
            }
        }
        // Ended before any message: the messages' loops run further ticks.
        if (IsStartUse(m_occupancy.GetUse(ch)) && m_occupancy.GetHolder(ch) == this &&
            !IsChannelDevicePresent(m_engine, ch)) {
            EndStart(ch);
            lost.push_back(ch);
        }
    }
    UpdateWatch();
    const QPointer<CChannelStartSequence> self(this);
    for (int ch : lost) {
        ShowDeviceNotFound(ch);
        if (!self)
            return;
    }
}

void CChannelStartSequence::UpdateWatch()
{
    bool bNeeded = false;
    for (int ch = 0; ch < 4; ++ch)
        bNeeded = bNeeded || m_bIdleOwed[ch] ||
                  (IsStartUse(m_occupancy.GetUse(ch)) && m_occupancy.GetHolder(ch) == this);
    if (!bNeeded)
        m_watch.stop();
    else if (!m_watch.isActive())
        m_watch.start(kWatchMs, this);
}

void CChannelStartSequence::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_watch.timerId())
        WatchDevices();
    else
        QObject::timerEvent(event);
}

ChannelCommandContext CChannelStartSequence::GetCommandContext()
{
    ChannelCommandContext c;
    if (m_pDevices) {
        c.bTwoChannelDevice = m_pDevices->GetDevice(INSTRUMENT_VENDOR_ID, TWO_CHANNEL_PRODUCT_ID, 0) != nullptr;
        for (int ch = 0; ch < 4; ++ch)
            for (int pid : {0x0230, 0x0231, 0x0232})
                c.bOneChannelDevice[ch] =
                    c.bOneChannelDevice[ch] || m_pDevices->GetDevice(INSTRUMENT_VENDOR_ID, pid, ch) != nullptr;
    }
    c.bDeviceReady = m_host.IsDeviceReady();
    c.bBusy = m_host.IsBusy();
    c.nModel = m_engine.GetModel(0);
    for (int ch = 0; ch < 4; ++ch)
        c.use[ch] = m_occupancy.GetUse(ch);
    return c;
}

void CChannelStartSequence::OnUpdateChannelCommand(QAction* pAction)
{
    if (!pAction)
        return;
    switch (ChannelCommandState(pAction->data().toInt(), GetCommandContext())) {
    case CommandState::Enabled: pAction->setEnabled(true); break;
    case CommandState::Disabled: pAction->setEnabled(false); break;
    case CommandState::Unchanged: break;
    }
}

} // namespace zorv
