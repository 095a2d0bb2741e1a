#pragma once
// The window in which one channel records one measurement: the tool bar, the
// signal pane with the live curves and a scroll bar over the time axis. A
// top-level window of its own, holding its channel while it is open; what it
// does is the controller's, the window shows it.
#include "channels/channelwindow.h"
#include "channels/cuvettecontroller.h"
#include "channels/cuvettesignalwnd.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

class QCloseEvent;
class QResizeEvent;
class QScrollBar;
class QTimerEvent;

namespace zorv {

class CChannelStartSequence;
class CCuvetteToolBar;
class CRecordSaveDlg;
class CWaitDlg;

class CCuvetteMainWnd : public QWidget,
                        public IChannelWindow,
                        public ICuvetteSignalHost,
                        protected ICuvetteWndView {
    Q_OBJECT
public:
    enum { IDC_SCROLL = 112 };
    static constexpr int kScrollHeight = 25;
    static constexpr int kLineSeconds = 10;

    explicit CCuvetteMainWnd(const CuvetteWndServices& services = {});
    ~CCuvetteMainWnd() override;

    // IChannelWindow
    QWidget* GetWidget() override { return this; }
    int GetChannel() const override { return m_controller.GetChannel(); }
    // From the stirring phase until the record is saved or given up; the
    // supervision then leaves the channel's points alone.
    bool IsRecording() const override { return IsChannelWindowRecording(GetChannel()); }
    void Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption) override;
    void OnInstrumentButton(int nChannel, ButtonAction action) override;

    // The tool bar's button, the close box while recording, the record length.
    virtual void StartStop();
    // One tick of the 1-second timer.
    void OnTimer();
    // The program closes without saving: the recording ends, the stirrer stops.
    virtual void EndForClosing() { m_controller.Discard(); }

    CCuvetteController& Controller() { return m_controller; }
    CCuvetteToolBar* GetToolBar() const { return m_pToolBar; }
    CCuvetteSignalWnd* GetSignalPane() const { return m_pSignal; }
    QScrollBar* GetScrollBar() const { return m_pScroll; }
    CRecordSaveDlg* GetRecordSaveDlg() const { return m_pSaveDlg; }
    // The stirring wait while it has a window, else null.
    CWaitDlg* GetStirringWait() const;

    // ICuvetteSignalHost
    int GetExtensionStep() const override { return m_controller.GetExtensionStep(); }
    int GetScrollPos() const override { return m_controller.GetScrollPos(); }
    int64_t GetElapsedSeconds() const override { return m_controller.GetElapsedSeconds(); }
    bool NeedToDraw() const override { return m_controller.NeedToDraw(); }
    bool IsCalibratedMode() const override { return m_controller.IsCalibratedMode(); }
    double GetCheckLightLevel() const override { return m_controller.GetCheckLightLevel(); }
    double GetCheckMeanRadius() const override { return m_controller.GetCheckMeanRadius(); }
    double GetWaterLevel() const override { return m_controller.GetWaterLevel(); }
    int GetCheckPoint() const override { return m_controller.GetCheckPoint(); }
    void ShowStatusTexts(const SignalStatusTexts& texts) override;

protected:
    // What Init builds before the recording starts: the tool bar, the signal
    // pane, the scroll bar, the record-save dialog and the 1-second timer.
    // The von Willebrand windows build it, then lead up to their recording.
    void BuildContent(IChannelWindowOwner* pOwner, int nChannel, const QString& caption);
    const CuvetteWndServices& Services() const { return m_services; }
    CMeasurementEngine& Engine() const;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // ICuvetteWndView
    void SetButtonText(const QString& text) override;
    void ShowStirringWait(int nSeconds) override;
    void CancelStirringWait() override;
    void CloseStirringWait() override;
    bool IsRecordSaveDlgOpen() override;
    void OpenRecordSaveDlg(bool bSaveEnabled) override;
    void EnableSave(bool bEnable) override;
    void EnableContinue(bool bEnable) override;
    void CloseRecordSaveDlg() override;
    void ResetPaneRanges() override;
    void SetScroll(int nMax, int nPos) override;
    void Repaint() override;
    void ShowWindow() override;
    void RequestClose() override;
    void SoundSignal() override;
    bool CalibrateWithWater(std::function<void(bool bCalibrated)> done) override;

private:
    void OnSaveAnswer();
    void OnStirringWaitDone(int nCode, int nResult);

    CuvetteWndServices m_services;
    CEngineCuvetteAccess m_engine;
    CCuvetteController m_controller;
    IChannelWindowOwner* m_pOwner = nullptr;
    CCuvetteToolBar* m_pToolBar = nullptr;
    CCuvetteSignalWnd* m_pSignal = nullptr;
    QScrollBar* m_pScroll = nullptr;
    CRecordSaveDlg* m_pSaveDlg = nullptr;
    QPointer<CWaitDlg> m_pStirringWait;
    int m_nStirringSeconds = -1; // of the wait object made
    QBasicTimer m_timer;
};

// Makes channel windows with the services given.
ChannelWindowFactory CuvetteMainWndFactory(const CuvetteWndServices& services);

// The program is about to close. Each channel window past its check point
// whose record is not saved asks whether to save it (Yes, No, Cancel). Yes:
// that window's record-save dialog comes up and the program stays open; No:
// the recording is dropped; Cancel: the program stays open. True when the
// program may close: every recording has then been ended.
bool QueryCloseChannelWindows(const CChannelStartSequence& channels);

} // namespace zorv
