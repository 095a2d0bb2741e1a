#pragma once
// The von Willebrand recording windows of channel 1: channel windows that
// lead up to their recording through prompts and timed waits instead of the
// automatic start, record 900 s with the signal at 60 s and show the raw
// light level and mean radius. The calibration window stores a calibration
// record (type 1) with the sample's percentage of von Willebrand factor; the
// test window stores a measurement through the record-save dialog. Both send
// the stirring speed they found back when they are done. Neither is placed:
// each stands where the window system puts it.
#include "channels/cuvettemainwnd.h"

#include <functional>
#include <memory>

namespace zorv {

class CGuidedSteps;
class CWillebrandSaveDlg;

class CWillebrandRcrdWnd : public CCuvetteMainWnd {
    Q_OBJECT
public:
    static constexpr int kRecordLen = 900;  // seconds, also the extension step
    static constexpr int kSignalTime = 60;  // seconds after the check point
    static constexpr int kTestRpm = 800;

    explicit CWillebrandRcrdWnd(const CuvetteWndServices& services);
    ~CWillebrandRcrdWnd() override;

    // The guided start: the prompts and waits, then the recording.
    void Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption) override;
    void EndForClosing() override;

    // The guided start while it runs, else null.
    CGuidedSteps* GetGuide() const;
    // The speed sent back when the window is done, rpm; 0 before stirring.
    int GetSavedSpeed() const { return m_nSavedSpeed; }

protected:
    // Builds what the kind of window needs before its steps.
    virtual void PrepareSteps() {}
    // The prompts and waits of the kind, between the cuvette's and the end,
    // under the caption, the waits of nSeconds.
    virtual void AddSteps(CGuidedSteps& guide, const QString& caption, int nSeconds) = 0;

    // The stirring starts: the speed found is kept (nRpm, when given, is
    // sent before the stirrer goes on), the channel's points count from now.
    void StartStirring(int nRpm);
    // The steps are through: the recording starts from the point count now.
    void FinishSteps();

private:
    void OnStepCancelled();
    // Stirrer off and the speed found sent back, once stirring has started.
    void StopStirring();
    void ShowAndClose(int nTextId, const QString& caption);

    std::unique_ptr<CGuidedSteps> m_pGuide;
    int m_nSavedSpeed = 0;
    bool m_bStirring = false;
};

class CWillebrandCurveRcrdWnd : public CWillebrandRcrdWnd {
    Q_OBJECT
public:
    // fnNextRecording opens the next calibration window; Next record posts
    // it behind this window's closing, so it finds channel 1 free.
    explicit CWillebrandCurveRcrdWnd(const CuvetteWndServices& services,
                                     std::function<void()> fnNextRecording = {});
    ~CWillebrandCurveRcrdWnd() override;

    CWillebrandSaveDlg* GetSaveDlg() const { return m_pWillebrandSaveDlg; }
    // The calibration records of today when the window opened.
    int GetTodayRecords() const { return m_nTodayRecords; }

protected:
    void PrepareSteps() override;
    void AddSteps(CGuidedSteps& guide, const QString& caption, int nSeconds) override;

    // The window's own save dialog in place of the record-save dialog.
    bool IsRecordSaveDlgOpen() override;
    void OpenRecordSaveDlg(bool bSaveEnabled) override;
    void EnableSave(bool bEnable) override;
    void EnableContinue(bool bEnable) override;
    void CloseRecordSaveDlg() override;

private:
    void OnWillebrandAnswer();

    std::function<void()> m_fnNextRecording;
    CWillebrandSaveDlg* m_pWillebrandSaveDlg = nullptr;
    int m_nTodayRecords = 0;
};

class CWillebrandTestCurveRcrdWnd : public CWillebrandRcrdWnd {
    Q_OBJECT
public:
    explicit CWillebrandTestCurveRcrdWnd(const CuvetteWndServices& services);

protected:
    void AddSteps(CGuidedSteps& guide, const QString& caption, int nSeconds) override;
};

// Makes the von Willebrand windows with the services given; a calibration
// window's Next record calls fnNextRecording.
WillebrandWindowFactory WillebrandWndFactory(const CuvetteWndServices& services,
                                             std::function<void()> fnNextRecording);

} // namespace zorv
