/*
 * The screen side of a channel recording: it builds the tool bar, the signal pane, the scroll bar
 * and the record-save dialog, and feeds the controller its 1-second ticks, button presses, scroll
 * moves and dialog answers. In the other direction it carries out what the controller asks through
 * ICuvetteWndView, with every widget call guarded against a widget not yet built. The factory
 * makes such windows, and QueryCloseChannelWindows asks the open ones, one by one, whether the
 * program may close.
 */
#include "channels/cuvettemainwnd.h"

#include "channels/channelstart.h"
#include "channels/cuvettetoolbar.h"
#include "channels/recordsavedlg.h"
#include "channels/soundsignal.h"
#include "channels/waitdlg.h"
#include "dialogs/windowplacement.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "res/texts.h"
#include "session/watercalibration.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimerEvent>

#include <vector>

namespace zorv {
// The engine access wraps the given engine or else g_engine. The controller is built after
// m_services and m_engine, by their order as members, and is handed the window's own copy of the
// services.
CCuvetteMainWnd::CCuvetteMainWnd(const CuvetteWndServices& services)
    : QWidget(nullptr, Qt::Window)
    , m_services(services)
    , m_engine(services.pEngine ? *services.pEngine : g_engine)
    , m_controller(m_engine, *this, m_services)
{
    setObjectName(QStringLiteral("CuvetteMainWnd"));
}

// A QPointer turns null once its object is gone, so this deletes the wait only while it still
// exists; deleting null does nothing.
CCuvetteMainWnd::~CCuvetteMainWnd() { delete m_pStirringWait.data(); }

// The content comes first, so that what the controller asks of the view as it starts finds the
// save dialog and the tool bar there.
void CCuvetteMainWnd::Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption)
{
    BuildContent(pOwner, nChannel, caption);
    m_controller.Init(nChannel, caption);
}

CMeasurementEngine& CCuvetteMainWnd::Engine() const { return m_services.pEngine ? *m_services.pEngine : g_engine; }

void CCuvetteMainWnd::BuildContent(IChannelWindowOwner* pOwner, int nChannel, const QString& caption)
{
    m_pOwner = pOwner;
    m_pSaveDlg = new CRecordSaveDlg(this, nChannel, m_services.pHistories);
    connect(m_pSaveDlg, &CRecordSaveDlg::AnswerPosted, this, &CCuvetteMainWnd::OnSaveAnswer);
    // The dialog asks the controller whether a Cancel would throw away points of a stopped
    // recording.
    m_pSaveDlg->SetDiscardCheck([this] { return m_controller.HoldsPoints(); });
    setWindowTitle(caption);

    m_pToolBar = new CCuvetteToolBar(this, m_services.pEngine);
    m_pToolBar->Create(nChannel);
    connect(m_pToolBar, &CCuvetteToolBar::ButtonPressed, this, [this] { StartStop(); });
    m_pSignal = new CCuvetteSignalWnd(this, m_services.pEngine);
    m_pSignal->Create(this);
    m_pScroll = new QScrollBar(Qt::Horizontal, this);
    m_pScroll->setObjectName(QString::number(IDC_SCROLL));
    m_pScroll->setRange(0, 0);
    m_pScroll->setSingleStep(kLineSeconds);
    m_pScroll->setPageStep(kLineSeconds);
    m_pScroll->hide();
    // Only the user's moves reach the controller; SetScroll blocks this signal for its own
    // changes.
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int v) { m_controller.OnScroll(v); });

    // The timer starts only once every widget exists; its ticks arrive through timerEvent.
    m_timer.start(CCuvetteController::kTimerMs, this);
    m_pSaveDlg->m_strCaption = ChannelCaption(nChannel);
}

void CCuvetteMainWnd::StartStop() { m_controller.StartStop(); }

// A message of the tick (a device lost) stands for this window and its save dialog.
void CCuvetteMainWnd::OnTimer() { const CAskingScope asking(this); m_controller.OnTimer(); }

void CCuvetteMainWnd::OnInstrumentButton(int, ButtonAction action) { m_controller.OnInstrumentButton(action); }

CWaitDlg* CCuvetteMainWnd::GetStirringWait() const
{
    return m_pStirringWait && m_pStirringWait->isVisible() ? m_pStirringWait.data() : nullptr;
}

void CCuvetteMainWnd::ShowStatusTexts(const SignalStatusTexts& texts)
{
    if (m_pToolBar)
        m_pToolBar->ShowStatusTexts(texts);
}

// The window never closes itself. The controller decides what the close box does, and a close
// happens only through RequestClose to the owner.
void CCuvetteMainWnd::closeEvent(QCloseEvent* event)
{
    // Closing is the owner's; while recording the close box stops instead.
    event->ignore();
    m_controller.OnClose();
}

// Tool bar on top, scroll bar at the bottom, signal pane between. For example, with h = 600 the
// scroll bar sits at y = 575 with height 25, and the pane is 600 - kHeight - 25 high. The scroll
// bar, hidden since BuildContent, shows from the first resize on.
void CCuvetteMainWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    if (m_pToolBar)
        m_pToolBar->setGeometry(0, 0, w, CCuvetteToolBar::kHeight);
    if (m_pScroll) {
        m_pScroll->setGeometry(0, h - kScrollHeight, w, kScrollHeight);
        m_pScroll->show();
    }
    if (m_pSignal) {
        m_pSignal->setGeometry(0, CCuvetteToolBar::kHeight, w, h - CCuvetteToolBar::kHeight - kScrollHeight);
        m_pSignal->RequestRepaint();
    }
}

void CCuvetteMainWnd::timerEvent(QTimerEvent* event)
{
    // Only this window's own timer becomes a tick; other timers go to QWidget.
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CCuvetteMainWnd::OnSaveAnswer()
{
    const RecordSaveAnswer answer = m_pSaveDlg->TakeAnswer();
    m_controller.OnSaveRecordResult(answer);
}

void CCuvetteMainWnd::OnStirringWaitDone(int nCode, int nResult) { m_controller.OnStirringWaitDone(nCode, nResult); }

void CCuvetteMainWnd::SetButtonText(const QString& text)
{
    if (m_pToolBar)
        m_pToolBar->SetButtonText(text);
}

void CCuvetteMainWnd::ShowStirringWait(int nSeconds)
{
    // A wait made for other seconds is thrown away and made anew, while one for the same seconds
    // is reused; either way Create shows it again.
    if (m_pStirringWait && m_nStirringSeconds != nSeconds) {
        delete m_pStirringWait.data();
        m_pStirringWait = nullptr;
    }
    if (!m_pStirringWait) {
        const int ch = GetChannel();
        const QPoint corner = ChannelCorner(ch, ChannelScreen());
        m_pStirringWait = new CWaitDlg(LoadText(IDS_STIRRING), ChannelCaption(ch), nSeconds, ch,
                                       corner.x(), corner.y());
        m_nStirringSeconds = nSeconds;
        // Queued as the wait's notice is: its handler takes the wait's window away.
        connect(m_pStirringWait, &CWaitDlg::WaitDone, this, &CCuvetteMainWnd::OnStirringWaitDone,
                Qt::QueuedConnection);
    }
    m_pStirringWait->Create(this);
}

void CCuvetteMainWnd::CancelStirringWait()
{
    // Only a wait with a visible window is rejected; a closed one is left as it is.
    if (CWaitDlg* pWait = GetStirringWait())
        pWait->reject();
}

void CCuvetteMainWnd::CloseStirringWait()
{
    if (m_pStirringWait)
        m_pStirringWait->DestroyWindow();
}

bool CCuvetteMainWnd::IsRecordSaveDlgOpen() { return m_pSaveDlg && m_pSaveDlg->HasWindow(); }

void CCuvetteMainWnd::OpenRecordSaveDlg(bool bSaveEnabled)
{
    if (!m_pSaveDlg)
        return;
    m_pSaveDlg->EnableSave(bSaveEnabled);
    m_pSaveDlg->Create();
}

void CCuvetteMainWnd::EnableSave(bool bEnable)
{
    if (m_pSaveDlg)
        m_pSaveDlg->EnableSave(bEnable);
}

void CCuvetteMainWnd::EnableContinue(bool bEnable)
{
    if (m_pSaveDlg)
        m_pSaveDlg->EnableContinue(bEnable);
}

void CCuvetteMainWnd::CloseRecordSaveDlg()
{
    if (m_pSaveDlg)
        m_pSaveDlg->DestroyWindow();
}

void CCuvetteMainWnd::ResetPaneRanges()
{
    if (m_pSignal)
        m_pSignal->ResetRanges();
}

void CCuvetteMainWnd::SetScroll(int nMax, int nPos)
{
    if (!m_pScroll)
        return;
    // Without the blocker, setRange could clamp the value and both calls would emit valueChanged,
    // which would hand the controller a scroll move it made itself.
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setRange(0, nMax);
    m_pScroll->setValue(nPos);
}

void CCuvetteMainWnd::Repaint()
{
    if (m_pSignal)
        m_pSignal->RequestRepaint();
}

void CCuvetteMainWnd::ShowWindow()
{
    // Taken before show(), which makes it false.
    const bool bWasHidden = isHidden();
    // In front, where its Stop button can be seen: not under the main window.
    show();
    raise();
    activateWindow();
    // A record-save dialog that came up while the window was hidden (the
    // device lost past the check point while the stirring wait was still up)
    // was taken by the window system for a window of its own; shown again,
    // it stays in front of this one.
    if (bWasHidden && m_pSaveDlg && m_pSaveDlg->HasWindow()) {
        m_pSaveDlg->hide();
        m_pSaveDlg->show();
        m_pSaveDlg->raise();
        m_pSaveDlg->activateWindow();
    }
}

void CCuvetteMainWnd::RequestClose()
{
    if (m_pOwner)
        m_pOwner->PostChannelWndClosed(this);
}

void CCuvetteMainWnd::SoundSignal() { zorv::SoundSignal(); }

bool CCuvetteMainWnd::CalibrateWithWater(std::function<void(bool bCalibrated)> done)
{
    // Without a water calibration nothing starts, and the controller learns this from false.
    if (!m_services.pWater)
        return false;
    // The calibration can outlive the window, so done runs only while the window still exists.
    const QPointer<CCuvetteMainWnd> self(this);
    auto guarded = [self, done = std::move(done)](bool bCalibrated) {
        if (self)
            done(bCalibrated);
    };
    return m_services.pWater->CalibrateWithWater(GetChannel(), guarded, this, this);
}

ChannelWindowFactory CuvetteMainWndFactory(const CuvetteWndServices& services)
{
    // Each window gets its own copy of the services; the channel passed is not used here.
    return [services](int) -> IChannelWindow* { return new CCuvetteMainWnd(services); };
}

bool QueryCloseChannelWindows(const CChannelStartSequence& channels)
{
    // Guarded: each question runs the event loop, in which windows may close.
    std::vector<QPointer<CCuvetteMainWnd>> windows;
    // The channel windows first, then the von Willebrand window, each only when it is a
    // CCuvetteMainWnd.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (auto* w = dynamic_cast<CCuvetteMainWnd*>(channels.GetChannelWnd(ch)))
            windows.emplace_back(w);
    if (auto* w = dynamic_cast<CCuvetteMainWnd*>(channels.GetWillebrandWnd()))
        windows.emplace_back(w);

    // The first Yes or Cancel returns at once, so a window answered No earlier is not ended then.
    // Windows are ended only once every unsaved one has been answered No.
    for (const QPointer<CCuvetteMainWnd>& w : windows) {
        if (!w)
            continue;
        CCuvetteController& c = w->Controller();
        if (!c.IsUnsaved())
            continue;
        const QString text = LoadText(IDS_SAVE_BEFORE_CLOSING)
                                 .replace(QLatin1String("%d"), QString::number(c.GetChannel() + 1));
        const int answer = Prompt().MessageWithCaption(text, w->windowTitle(), MB_YESNOCANCEL | MB_ICONQUESTION,
                                                       IDS_SAVE_BEFORE_CLOSING);
        if (answer == IDNO)
            continue;
        // Not for a recording that ended while the question was up.
        if (answer == IDYES && w && w->Controller().IsUnsaved()) {
            // With the dialog not yet open, StartStop stops the recording, and the controller then
            // opens the record-save dialog.
            if (!w->GetRecordSaveDlg()->HasWindow())
                w->StartStop();
            w->show();
            w->raise();
            w->GetRecordSaveDlg()->raise();
        }
        // Yes and Cancel keep the program, and every recording, as they are.
        return false;
    }
    // Closing: the recordings answered No, and those not past their check
    // point, end here.
    for (const QPointer<CCuvetteMainWnd>& w : windows)
        if (w)
            w->EndForClosing();
    return true;
}

} // namespace zorv
