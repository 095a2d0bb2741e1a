#pragma once
// What a channel window does, without its widgets: the stirring phase, the
// check point with its 100 % check, the signal for adding the inducer, the
// stop at the record length, the record-save answer and the record made by
// Save. The window hands it its ticks and answers and carries out what it
// asks of the screen.
#include "channels/recordsavedlg.h"
#include "res/textids.h"
#include "session/channeloccupancy.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace zorv {

class CListDataItem;
class CMeasurementEngine;
class CSettingsStore;
class CWaterCalibration;
class CZorvDoc;
struct CChannelSettings;

// Whether a channel window records on the channel: from the start of its
// stirring phase until its record is saved or discarded, its record-save
// dialog being open included. The instrument supervision must leave the
// points of such a channel alone. Any thread.
bool IsChannelWindowRecording(int nChannel);

// A reading thread feeds the channel: its device is there. The two-channel
// device's thread runs for channel 0 and feeds channel 1 too.
bool IsChannelDevicePresent(CMeasurementEngine& engine, int nChannel);

// What the controller reads and sends on its channel.
class ICuvetteEngine {
public:
    virtual ~ICuvetteEngine() = default;
    virtual void ResetChannelData(int ch) = 0;
    virtual int GetPointCount(int ch) = 0;
    virtual double GetLightLevel(int ch, int i) = 0;
    virtual double GetMeanRadius(int ch, int i) = 0;
    virtual void StirrerOn(int ch) = 0;
    virtual void StirrerOff(int ch) = 0;
    virtual void SetStateStirring(int ch) = 0;
    virtual void SetStateRecording(int ch) = 0;
    // A reading thread feeds the channel: its device is there.
    virtual bool IsDevicePresent(int ch) = 0;
    // The first nCount points of the three curves (all there are, when
    // fewer) with the curves' extremes, in one hold of the channel lock.
    virtual void TakeCurves(int ch, int nCount, CListDataItem& item) = 0;
};

// The program's measurement engine behind ICuvetteEngine.
class CEngineCuvetteAccess : public ICuvetteEngine {
public:
    explicit CEngineCuvetteAccess(CMeasurementEngine& engine) : m_engine(engine) {}
    void ResetChannelData(int ch) override;
    int GetPointCount(int ch) override;
    double GetLightLevel(int ch, int i) override;
    double GetMeanRadius(int ch, int i) override;
    void StirrerOn(int ch) override;
    void StirrerOff(int ch) override;
    void SetStateStirring(int ch) override;
    void SetStateRecording(int ch) override;
    bool IsDevicePresent(int ch) override;
    void TakeCurves(int ch, int nCount, CListDataItem& item) override;

private:
    CMeasurementEngine& m_engine;
};

// What the controller asks of its window.
class ICuvetteWndView {
public:
    virtual ~ICuvetteWndView() = default;
    // The tool bar's Calibration/Start/Stop button.
    virtual void SetButtonText(const QString& text) = 0;
    // The "Stirring ..." wait of nSeconds, counting from 0; its end comes
    // back through OnStirringWaitDone.
    virtual void ShowStirringWait(int nSeconds) = 0;
    virtual void CancelStirringWait() = 0;
    virtual void CloseStirringWait() = 0;
    // The record-save dialog; its answers come back through OnSaveRecordResult.
    virtual bool IsRecordSaveDlgOpen() = 0;
    virtual void OpenRecordSaveDlg(bool bSaveEnabled) = 0;
    virtual void EnableSave(bool bEnable) = 0;
    // Continue of the record-save dialog, greyed and refused when withheld.
    virtual void EnableContinue(bool bEnable) = 0;
    virtual void CloseRecordSaveDlg() = 0;
    // The signal pane's value ranges back to 0.
    virtual void ResetPaneRanges() = 0;
    // The scroll bar's range 0 to nMax and its position, seconds.
    virtual void SetScroll(int nMax, int nPos) = 0;
    virtual void Repaint() = 0;
    virtual void ShowWindow() = 0;
    // The window asks its owner to close it.
    virtual void RequestClose() = 0;
    virtual void SoundSignal() = 0;
    // Runs the calibration with water of the window's channel on the
    // window's behalf; done follows when it ends. False when it cannot start.
    virtual bool CalibrateWithWater(std::function<void(bool bCalibrated)> done) = 0;
};

// What a channel window takes from the program. Null members: the engine and
// settings store are the program's ones; without a document, histories,
// channel settings or water calibration the window goes without them.
struct CuvetteWndServices {
    CMeasurementEngine* pEngine = nullptr;
    CSettingsStore* pSettings = nullptr;
    CZorvDoc* pDocument = nullptr;
    IChannelHistories* pHistories = nullptr;
    // Record length, signal time and stirring time of each channel.
    const CChannelSettings* pChannelSettings = nullptr;
    CWaterCalibration* pWater = nullptr;
    // The attached instrument's model value and serial number, for new records.
    std::function<int()> fnModel;
    std::function<int()> fnSerial;
};

class CCuvetteController {
public:
    static constexpr int kTimerMs = 1000;

    CCuvetteController(ICuvetteEngine& engine, ICuvetteWndView& view, const CuvetteWndServices& services);
    ~CCuvetteController();
    CCuvetteController(const CCuvetteController&) = delete;
    CCuvetteController& operator=(const CCuvetteController&) = delete;

    // Takes the channel's calibration and settings and starts the first
    // recording (or, uncalibrated, offers the calibration).
    void Init(int nChannel, const QString& caption);
    // Starts a recording, stops it with the record-save dialog, or runs the
    // calibration with water of an uncalibrated channel.
    void StartStop();
    // The window's 1-second tick. Ticks may come more often and run inside
    // the loops of the messages it shows; the window stays while such a loop
    // runs, even when it is closed in it.
    void OnTimer();
    void OnSaveRecordResult(const RecordSaveAnswer& answer);
    // nResult: 1 time up, 2 cancelled.
    void OnStirringWaitDone(int nChannel, int nResult);
    // The close box.
    void OnClose();
    void OnInstrumentButton(ButtonAction action);
    // The scroll bar moved to nPos seconds.
    void OnScroll(int nPos);

    // The program closes: a recording past its check point whose record is not saved.
    bool IsUnsaved() const { return m_bRecording && m_bNeedToDraw; }
    // A stopped recording that a Cancel would throw away holds points.
    bool HoldsPoints() const { return m_bRecording && m_nPointsAtStop > 0; }
    // The recording ends without a record: stirrer off, the window asks to be closed.
    void Discard();

    // The von Willebrand windows show raw levels and check no level at the check point.
    void SetCalibratedMode(bool bCalibrated) { m_bCalibratedMode = bCalibrated; }

    // A guided start, for the von Willebrand windows, which lead up to their
    // recording through prompts and waits of their own. InitGuided takes the
    // channel, its calibration and the times as Init does, with the record
    // length and signal time given, and starts nothing; false when the
    // channel is not calibrated. StartStop then starts the recording
    // without a reset or a stirring wait, from the check point set last,
    // which the next tick captures.
    bool InitGuided(int nChannel, const QString& caption, int nRecordLen, int nSndSgnlTime);
    void SetCheckPoint(int nPoints) { m_nCheckPoint = nPoints; }
    // The channel's points count from now: its data reset, the time anew.
    void RestartChannel();
    // Runs whenever a recording has ended and the stirrer was switched off,
    // before the window asks to be closed.
    void SetRecordingEndHandler(std::function<void()> fn) { m_fnRecordingEnded = std::move(fn); }
    // An answer of a save dialog of the window's own: fill gives the record
    // its type, name, comment and block over what Save puts in. True when a
    // record was stored.
    using RecordFill = std::function<void(CListDataItem& item)>;
    bool OnSaveResult(int nResult, const RecordFill& fill);
    // The window asks its owner to close it, and starts nothing more.
    void Close();

    int GetChannel() const { return m_nChannel; }
    const QString& GetCaption() const { return m_strCaption; }
    bool IsRecording() const { return m_bRecording; }
    bool NeedToDraw() const { return m_bNeedToDraw; }
    bool IsCalibratedMode() const { return m_bCalibratedMode; }
    bool IsCheckArmed() const { return m_bCheckArmed; }
    bool IsContinueWithheld() const { return m_bContinueWithheld; }
    double GetCheckLightLevel() const { return m_dCheckLightLevel; }
    double GetCheckMeanRadius() const { return m_dCheckMeanRadius; }
    double GetWaterLevel() const { return m_dWaterLevel; }
    const QString& GetCalibrationText() const { return m_strCalibration; }
    int GetScrollPos() const { return m_nScrollPos; }
    int GetScrollMax() const { return m_nScrollMax; }
    int GetExtensionStep() const { return m_nExtensionStep; }
    int GetRecordLen() const { return m_nRecordLen; }
    int GetSndSgnlTime() const { return m_nSndSgnlTime; }
    int GetCheckPoint() const { return m_nCheckPoint; }
    int GetPointsAtStop() const { return m_nPointsAtStop; }
    // Whole seconds since the start time.
    int64_t GetElapsedSeconds() const;

private:
    void StartRecording();
    void StopRecording();
    void CaptureCheckPoint();
    void WatchDevice();
    // The device went before the check point: nothing worth a record was
    // taken, and the start ends without one.
    void EndForLostDevice();
    void OnCalibrationDone();
    void TakeCalibration();
    void TakeTimes();
    void Save(const RecordFill& fill);
    void Continue();
    // The recording is over: nothing more is stored; the stirrer stops and
    // the window asks to be closed.
    void EndRecording();
    void SetRecording(bool bRecording);
    void UpdateScroll();

    ICuvetteEngine& m_engine;
    ICuvetteWndView& m_view;
    CuvetteWndServices m_services;
    CSettingsStore& m_settings;

    QString m_strCaption;
    int m_nChannel = -1;
    bool m_bRecording = false;
    bool m_bNeedToDraw = false;
    bool m_bCalibratedMode = true;
    double m_dCheckLightLevel = 0;
    double m_dCheckMeanRadius = 0;
    double m_dWaterLevel = 0;
    QString m_strCalibration;
    int64_t m_nStartMs = 0;
    int m_nScrollPos = 0;
    int m_nScrollMax = 0;
    int m_nExtensionStep = 300;
    int m_nRecordLen = 300;
    int m_nSndSgnlTime = 10;
    int m_nCheckPoint = 24;
    int m_nPointsAtStop = 0;
    bool m_bCheckArmed = true;
    bool m_bSignalGiven = false; // in this recording
    bool m_bStirringOver = false; // the stirring wait's time is up
    bool m_bDeviceLost = false;   // reported, and not back since
    // The device was lost in this recording: it ends with Save or Cancel.
    bool m_bContinueWithheld = false;
    bool m_bClosing = false;
    bool m_bGuidedStart = false;
    std::function<void()> m_fnRecordingEnded;
};

} // namespace zorv
