#pragma once
// The main frame's channel part: Start on each channel, the cuvette prompt,
// the 14-second initialisation wait, the channel window in the channel's
// quarter of the screen and its closing, the two von Willebrand recording
// commands, and the rule that enables the channel commands.
#include "channels/channelwindow.h"
#include "channels/insertcuvettedlg.h"
#include "channels/waitdlg.h"
#include "session/channeloccupancy.h"

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <array>

class QAction;
class QWidget;

namespace zorv {

class CMeasurementEngine;
class CSettingsStore;
class CUsbDeviceList;

// What the channel part needs of the view and the frame.
class IChannelStartHost {
public:
    virtual ~IChannelStartHost() = default;
    // The instrument was identified and its settings taken up.
    virtual bool IsDeviceReady() = 0;
    // The frame shows an imported list.
    virtual bool IsBusy() = 0;
    // Runs the calibration with water of the channel.
    virtual void CalibrateWithWater(int nChannel) = 0;
};

// What the enabling of the channel commands depends on.
struct ChannelCommandContext {
    bool bTwoChannelDevice = false;
    bool bOneChannelDevice[4] = {};
    bool bDeviceReady = false;
    bool bBusy = false;
    int nModel = 0; // of status row 0; 0 while not reported
    ChannelUse use[4] = {};
};

enum class CommandState { Unchanged, Enabled, Disabled };

// The state of one of the channel commands; Unchanged for any other command.
CommandState ChannelCommandState(int nCommandId, const ChannelCommandContext& context);
// Whether the channel's present user leaves the channel command to the user;
// false for any other command.
bool ChannelUseAllows(int nCommandId, ChannelUse use);

// A channel's quarter of the screen area given (bottom left for channel
// index 0, bottom right 1, top left 2, top right 3), and its top-left
// corner, where its prompt and waits go.
QRect ChannelQuarter(int nChannel, const QRect& screen);
QPoint ChannelCorner(int nChannel, const QRect& screen);
// The area of the primary screen that windows may use.
QRect ChannelScreen();
// The client rectangle of a window whose frame, with these margins, is frame.
QRect ClientRectInFrame(const QRect& frame, const QMargins& margins);
// The margins that the window system puts around the window's client area:
// its own once it has been shown, else those of a main window of the
// program on the screen, else none.
QMargins ExpectedFrameMargins(const QWidget* pWnd);
// Puts the window's frame, title bar included, into the channel's quarter:
// its top-left corner at the quarter's and, with bFill, its size so that the
// frame fills the quarter. Call it before the window is shown.
void PlaceInChannelQuarter(QWidget* pWnd, int nChannel, bool bFill);

// The channel of a Start command, -1 for any other command.
int ChannelOfStartCommand(int nCommandId);

class CChannelStartSequence : public QObject,
                              public IPromptOwner,
                              public IChannelWindowOwner,
                              public IChannelHolder {
    Q_OBJECT
public:
    // The commands whose state OnUpdateChannelCommand decides.
    static const std::array<int, 20>& UpdatedCommands();

    // pFrame is the parent of the prompts and waits; pDevices the
    // application's device list (none: no device is ever present).
    CChannelStartSequence(IChannelStartHost& host, QWidget* pFrame, CUsbDeviceList* pDevices,
                          CChannelOccupancy& occupancy, CMeasurementEngine& engine, CSettingsStore& settings,
                          QObject* parent = nullptr);
    ~CChannelStartSequence() override;

    void SetDeviceList(CUsbDeviceList* pDevices) { m_pDevices = pDevices; }
    // Where the channel windows come from; unset, plain ones.
    void SetWindowFactory(ChannelWindowFactory factory) { m_fnWindow = std::move(factory); }
    // Where the von Willebrand recording windows come from; unset, the two
    // commands do nothing.
    void SetWillebrandFactory(WillebrandWindowFactory factory) { m_fnWillebrand = std::move(factory); }

    // Start of the channel of a Start command id. Always true.
    bool OnChannelStart(int nCommandId);
    // Start of channel k (0 to 3): the Start command's work, and the
    // instrument's button on an idle channel. Always true.
    bool StartChannel(int nChannel);
    // The prompt's answer: 1 OK, 2 Cancel. Always true.
    bool OnPromptResult(int nChannel, int nResult) override;
    // The end of the initialisation wait: 1 elapsed, 2 cancelled.
    void OnChannelReady(int nChannel, int nResult);
    // A channel window or von Willebrand window asked to be closed.
    void OnChannelWndClosed(IChannelWindow* pWnd);
    void PostChannelWndClosed(IChannelWindow* pWnd) override;
    void OnSapRecording();
    void OnEapRecording();
    // The instrument's button while the prompt or the wait holds the channel.
    void OnInstrumentButton(int nChannel, ButtonAction action) override;
    // Once a second while needed: a prompt or initialisation wait whose
    // device has gone ends with "Device not found", the channel idle; an
    // idle code that found no device goes to the device once it is back.
    void WatchDevices();
    bool IsWatchingDevices() const { return m_watch.isActive(); }

    ChannelCommandContext GetCommandContext();
    // The state handler of the commands of UpdatedCommands().
    void OnUpdateChannelCommand(QAction* pAction);

    CInsertCuvetteDlg* GetInsertDlg(int nChannel) const { return m_pInsertDlg[nChannel]; }
    CWaitDlg* GetInitWaitDlg(int nChannel) const { return m_pInitWaitDlg[nChannel]; }
    // The open channel window of the channel, or null.
    IChannelWindow* GetChannelWnd(int nChannel) const;
    // The open von Willebrand window, or null.
    IChannelWindow* GetWillebrandWnd() const;

private:
    struct WindowSlot {
        IChannelWindow* pWnd = nullptr;
        QPointer<QWidget> pWidget;
        bool IsOpen() const { return pWnd && pWidget; }
    };

    void timerEvent(QTimerEvent* event) override;
    void ShowPrompt(int nChannel);
    // The engine's idle state; its code is sent again later when no device took it.
    void SetIdle(int nChannel);
    // The prompt or the wait of the channel ends, as their Cancel does,
    // without a message.
    void EndStart(int nChannel);
    void ShowDeviceNotFound(int nChannel);
    void UpdateWatch();
    void OpenWillebrand(WillebrandRecording kind);
    void Keep(WindowSlot& slot, IChannelWindow* pWnd);
    void Forget(IChannelWindow* pWnd);

    IChannelStartHost& m_host;
    QPointer<QWidget> m_pFrame;
    CUsbDeviceList* m_pDevices;
    CChannelOccupancy& m_occupancy;
    CMeasurementEngine& m_engine;
    CSettingsStore& m_settings;
    ChannelWindowFactory m_fnWindow;
    WillebrandWindowFactory m_fnWillebrand;
    QPointer<CInsertCuvetteDlg> m_pInsertDlg[4];
    QPointer<CWaitDlg> m_pInitWaitDlg[4];
    WindowSlot m_pChannelWnd[4];
    WindowSlot m_pWillebrandWnd;
    bool m_bIdleOwed[4] = {};
    QBasicTimer m_watch;
};

} // namespace zorv
