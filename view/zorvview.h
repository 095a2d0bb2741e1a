#pragma once
// The main window's view: the open document's records in a list with check
// boxes and curve colours, a splitter bar, and the curve window that draws
// the selected records. It holds the display settings that every drawing
// reads, the norm limits and the status-bar panes of the four channels, which
// show what the instrument session reports.
#include "channels/indicatorstatic.h"
#include "channels/recordsavedlg.h"
#include "channels/shapedatadlg.h"
#include "channels/watercalibrationdlg.h"
#include "output/printpropertiesdlg.h"
#include "output/viewprinting.h"
#include "plot/graphpainter.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "session/channeloccupancy.h"
#include "session/instrumentsession.h"
#include "view/recordlist.h"
#include "view/slopesettings.h"

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenuBar;
class QPrinter;

namespace zorv {

class CCellCountDataDlg;
class CCounter;
class CCounterRecalcDlg;
class CExportGraphicsDlg;
class CMeasurementEngine;
class CShapeEvaluator;
class CSignalWnd;
struct GraphSource;
struct ReportSource;
class CSlopeParamsDlg;
class CWillebrandResultDlg;
struct WillebrandPrintData;

// The main frame's status bar as the view uses it: panes that carry widgets.
class IStatusPanes {
public:
    virtual ~IStatusPanes() = default;
    virtual bool AddIndicator(unsigned nID, int nIndex) = 0;
    virtual int CommandToIndex(unsigned nID) const = 0;
    virtual void SetPaneWidth(int nIndex, int cxWidth) = 0;
    virtual bool AddControl(QWidget* pWnd, unsigned nPaneID, bool bAutoDestroy) = 0;
    virtual void SetMinHeight(int cy) = 0;
};

// What the view needs of its main frame.
class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // The menu bar, whose menus the view addresses by position.
    virtual QMenuBar* GetFrameMenuBar() = 0;
    virtual IStatusPanes* GetStatusPanes() = 0;
    // While set, the frame disables every channel command.
    virtual void SetBusy(bool bBusy) = 0;
    // The view's commands and their menu state (check marks, enabling),
    // asked for when a menu opens.
    virtual void SetCommandHandler(int nCommandId, std::function<void()> handler) = 0;
    virtual void SetUpdateHandler(int nCommandId, std::function<void(QAction*)> handler) = 0;
    // The first menu item of the command, null when there is none.
    virtual QAction* FindMenuItem(int nCommandId) const = 0;
    // Runs a command as its menu item does (the cell-count list's Print sends
    // File/Preview).
    virtual void OnCommand(int nCommandId) { (void)nCommandId; }
};

// The view keeps the slope settings as its own members (m_nSlopeHalfInterval,
// ...); the channels' recording settings are the instrument session's.
class CZorvView : public QWidget, public IZorvDocView, public CSlopeSettings {
    Q_OBJECT
public:
    // Status-bar panes of the view.
    enum : unsigned {
        ID_DEVICE_TEXT = 61204,
        ID_CHANNEL_LABEL = 61205,  // + channel index
        ID_TEMPERATURE = 61209,    // + channel index
        ID_STIRRING = 61213,       // + channel index
    };
    static constexpr int kSplitterWidth = 6;

    // The engine is the program's one unless a test gives another; the
    // session is the application's, or without one the view's own on the
    // engine.
    explicit CZorvView(CZorvDoc* pDoc, QWidget* parent = nullptr, CMeasurementEngine* pEngine = nullptr,
                       CInstrumentSession* pSession = nullptr);
    ~CZorvView() override;

    CZorvDoc* GetDocument() const { return m_pDocument; }
    // Set by the frame when the view becomes its view: the status-bar panes
    // are made and the view's commands handed to the frame. Null before.
    void SetFrame(IViewFrame* pFrame);
    IViewFrame* GetFrame() const { return m_pFrame; }

    // Where the document's additions to the recent-file list go (the
    // application's list); unset, they are dropped.
    void SetRecentFileSink(std::function<void(const QString&)> sink) { m_fnRecent = std::move(sink); }

    // Greys or enables what does not apply to an imported list.
    void SetImportedMode(bool bImported);

    // IZorvDocView
    // From any thread; another thread's count reaches the list through the
    // user-interface thread's events. Growth adds rows and keeps the
    // selection; fewer rows reset the list, its colours and the kept curves.
    void SetRecordCount(int nCount) override;
    // After an open: the list shows the new records, the colours are given
    // again and row nRow is selected.
    void ShowCurrentRecord(int nRow) override;
    int GetFirstSelectedRecord() override;
    // The kept curves are dropped and the curve window is redrawn.
    void RedrawCurves() override;
    void LeaveImportedMode() override;
    bool IsUncalibrated() override { return m_bUncalibrated != 0; }
    void SetMainWindowTitle(const QString& title) override;
    void AddToRecentFileList(const QString& path) override;

    CRecordListCtrl* GetListCtrl() const { return m_list; }
    CSignalWnd* GetSignalWnd() const { return m_wndSignal; }
    // The slope dialog lives with the view; its fields show the settings
    // last confirmed.
    CSlopeParamsDlg* GetSlopeDlg() const { return m_dlgSlope; }

    // Kept smoothed curves, extremes, slopes and vertices of the records by
    // display index; the cursor takes its values from here.
    CRecordCurveCache& GetCurveCache() { return m_curveCache; }
    // A record or a display switch changed: the kept curves are dropped and
    // the curve window is redrawn.
    void InvalidateCurves();
    // The curve window is drawn again from what is kept.
    void UpdateCurves();
    // Counts the drops of the kept curves.
    quint64 GetCurveGeneration() const { return m_nCurveGeneration; }

    // The curve parameters of one record as computed from the record itself,
    // into the caller's arrays for smoothing.
    static bool CalcCurveParameters(const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise,
                                    bool bSmoothing, int nHalfInterval, double* pSmoothLight, double* pSmoothRadius,
                                    CurveParams* res)
    {
        return zorv::CalcCurveParameters(r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval, pSmoothLight,
                                         pSmoothRadius, res);
    }
    // The same for the record at display index nIndex of the document, from
    // the kept curves.
    bool CalcCurveParameters(int nIndex, int pps, bool bWholeRecord, bool bNormalise, bool bSmoothing,
                             int nHalfInterval, CurveParams* res);
    static void SmoothRecordCurves(const CListDataItem& r, int pps, bool bWholeRecord, double* pSmoothLight,
                                   double* pSmoothRadius)
    {
        zorv::SmoothRecordCurves(r, pps, bWholeRecord, pSmoothLight, pSmoothRadius);
    }

    // The slope half-intervals of the profile's "Painting" and "Willebrand"
    // sections (with the instrument's suffix once it is known).
    void LoadSlopeSettings();
    void SaveSlopeSettings();

    // The display commands.
    void OnCalibrated();
    void OnUncalibrated();
    void OnShow100();
    void OnWatchTail();
    void OnFilterOff();
    void OnWillebrandOnLight();
    void OnSlope();

    // The splitter bar's x for the current width and share.
    int SplitterX() const;
    void RecalcLayout();
    void SetListShare(double dShare);

    // Opens files dropped on the view, each in turn.
    void OnDropFiles(const QStringList& paths);

    // Record commands and norm limits (view/zorvview_records.cpp).
    void OnDeleteRecords();
    void OnEditRecord();
    void OnFind();
    // Check All, Uncheck All and Invert checks.
    void OnCheckCommand(int nCommandId);
    void OnImportFile();
    void OnNormLimits();
    // Whether a text checks its record: mode 0 checks what contains the
    // needle, 1 keeps checked only the checked that contain it, 2 adds what
    // contains it to the checked. An empty needle is in every text.
    static bool FindMatch(const QString& text, const QString& needle, bool bChecked, int nMode);
    // The program's number parser, leaving the text as it is.
    static bool ParseNumber(const QString& text, float* pValue);
    static bool IsOldFormatFile(const QString& path);
    // Edit, Delete and Import do not apply to an imported list.
    static bool IsRecordCommandEnabled(int nCommandId, bool bImported);
    // Greys them (bImported) or enables them in the menus at once;
    // SetImportedMode calls it with its argument. The menus also ask when
    // they open.
    void EnableRecordCommands(bool bImported);

    // Settings the drawing reads.
    double m_dListShare = 0.4; // kept within 0.05 .. 0.95
    int m_nDragMode = 0;
    int m_bShowNormLimits = 0;
    std::vector<NormLimit> m_arrNormLimits;
    COLORREF m_crNormLimits = NORM_LIMITS_DEFAULT_COLOUR;
    int m_bShow100 = 0;
    int m_bWholeRecord = 0;
    int m_bSmoothing = 1;
    int m_bWillebrandOnRadius = 1;
    int m_bImported = 0;
    int m_nPrintSource = 0;
    int m_bUncalibrated = 0;
    int m_bShowSlope = 0;
    int m_bCellCountShown = 0;

    // Printing, graphics export, the four-dose report and the Debug dialog
    // (view/zorvview_output.cpp).
    // The application's printer and printer setup; unset, the view prints on
    // a printer of its own and names the system's default printer.
    void SetPrinterHooks(std::function<QPrinter*()> fnPrinter, std::function<QString()> fnPrinterName,
                         std::function<void()> fnPrinterSetup);
    // What print source 1 prints: the von Willebrand result, asked for when
    // its page is printed.
    void SetWillebrandPrint(std::function<WillebrandPrintData()> fn) { m_fnWillebrandPrint = std::move(fn); }
    void OnPrintProperties();     // 32841
    void OnPrintWithProperties(); // 32893: the properties, then Print
    void OnFilePrint();           // 57607
    void OnFilePrintPreview();    // 57609
    void OnExportGraphics();      // 32891
    void OnExportGraph();         // 32835: the curve window as a BMP file
    void OnDoseReport();          // 32878
    // The printer that Print and Preview use, set up for this document: no
    // page ranges, and a PDF file named after the document when the system
    // has no printer.
    QPrinter& PrepareDocumentPrinter();
    // The whole print job of the current print source on the device, from
    // page 1; the pages printed.
    int PrintOn(QPagedPaintDevice& device);
    ViewPrintState MakePrintState() const;
    ViewPrintSource MakePrintSource();
    GraphSource MakeGraphSource();
    ReportSource MakeReportSource();
    // What the graphs on screen, on paper and in pictures are drawn from.
    GraphState MakeGraphState();
    CPrintPropertiesDlg m_dlgPrint{this};
    CExportGraphicsDlg* m_pExportDlg = nullptr;

    // The status-bar panes (empty until the frame has its view).
    QLabel* GetDeviceText() const { return m_pDeviceText; }
    QLabel* GetChannelLabel(int ch) const { return m_pChannelLabel[ch]; }
    CIndicatorStatic* GetTemperature(int ch) const { return m_pTemperature[ch]; }
    CIndicatorStatic* GetStirring(int ch) const { return m_pStirring[ch]; }

    // The instrument and the channel commands (view/zorvview_channels.cpp).
    // Timer 1 (a second) and timer 2 (50 ms) drive the session's supervision.
    void OnTimer(int nIDEvent);
    CInstrumentSession& Session() { return *m_pSession; }
    // The water calibration's dialogs, which the session's calibration opens
    // modal to the view or to the channel window.
    CWaterCalibrationDialogs& GetWaterCalibrationDialogs() { return m_waterDialogs; }
    // What else is read again once the instrument's settings sections are
    // chosen (after the slope settings): the print settings.
    void AddInstrumentSettingsReload(std::function<void()> reload);

    // What the session reports: the first second's Open, the instrument's
    // settings sections, the calibrated menus, the indicators and the
    // instrument text.
    void OnStartupOpen();
    void ReloadSlopeSettings();
    void SetChannelMenuCalibrated(int nChannel, bool bCalibrated);
    CIndicatorStatic* GetTemperatureIndicator(int nChannel);
    CIndicatorStatic* GetStirringIndicator(int nChannel);
    void SetIndicatorsDisabled(int nChannel, bool bDisabled);
    void SetIndicatorTexts(int nChannel, const QString& temperature, const QString& stirring);
    void SetDeviceText(const QString& text);

    // The channel commands.
    void CalibrateWithWater(int nChannel);
    void OnChannelSettings(int nChannel);
    void OnShapeNew();
    void OnShapeView();
    // Channel 1 is held at once; the counter starts a second later.
    void OnCounterNew();
    void OnCounterDelayElapsed();
    bool IsCounterDelayRunning() const { return m_counterDelay.isActive(); }
    void OnCounterView();
    void OnCounterCalibration();
    void OnVwfCalculation();
    void OnDebugCounter();
    void OnDebugLed();
    CShapeDataDlg* GetShapeDlg() const { return m_pShapeDlg; }

    // Entry points of the procedures (the shape factor's and the von
    // Willebrand result's in view/zorvview_willebrand.cpp, the counter's in
    // view/zorvview_counter.cpp). The runs get the claim on channel 1 and keep
    // it as long as they run; the lists and results return whether they are
    // shown.
    void RunShapeFactor(CChannelClaim claim);
    void RunCounter(CChannelClaim claim);
    bool ShowCellCountList();
    bool ShowCounterRecalc();
    bool ShowWillebrandResult();

    // The shape factor and the von Willebrand factor (view/zorvview_willebrand.cpp).
    // The application's shape evaluator, which Shape/New starts; unset, the
    // command does nothing.
    void SetShapeEvaluator(CShapeEvaluator* pEvaluator) { m_pShapeEvaluator = pEvaluator; }
    CShapeEvaluator* GetShapeEvaluator() const { return m_pShapeEvaluator; }
    CWillebrandResultDlg* GetWillebrandDlg() const;
    // What print source 1 prints: the result of the last computation with
    // its plot.
    std::function<WillebrandPrintData()> WillebrandPrintSource();
    // The document's platelet counter, made and owned by the application
    // beside the document; without one Counter/New does nothing.
    void SetCounter(CCounter* pCounter) { m_pCounter = pCounter; }
    CCounter* GetCounter() const { return m_pCounter; }
    // The cell-count list and the counter's recalculation, made once on
    // their first showing; null before.
    CCellCountDataDlg* GetCellCountDlg() const;
    CCounterRecalcDlg* GetCounterRecalcDlg() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnInitialUpdate();
    void CreateStatusPanes();
    void RegisterCommands();
    void RegisterRecordCommands();
    // The list shows the records again after they changed.
    void RefreshRecordList();
    // The selection changed: colours, curves shown, cursor off, repaint.
    void OnItemChanged();
    // Every record's colour freed, then the selection coloured again.
    void ReassignColors();
    void SetMenuCheck(int nCommandId, bool bChecked);
    bool IsInSplitter(int x) const;
    void RegisterChannelCommands();
    void ConnectSession();

    void RegisterOutputCommands();

    CZorvDoc* m_pDocument;
    IViewFrame* m_pFrame = nullptr;
    std::function<QPrinter*()> m_fnPrinter;
    std::shared_ptr<QPrinter> m_pOwnPrinter; // deleted where QPrinter is known
    std::function<WillebrandPrintData()> m_fnWillebrandPrint;
    CRecordListModel* m_pModel = nullptr;
    CRecordListCtrl* m_list = nullptr;
    CSignalWnd* m_wndSignal = nullptr;
    CSlopeParamsDlg* m_dlgSlope = nullptr;
    CColorSlots m_colorSlots;
    CRecordCurveCache m_curveCache;
    quint64 m_nCurveGeneration = 0;
    QBasicTimer m_timer1;
    QBasicTimer m_timer2;
    std::function<void(const QString&)> m_fnRecent;
    // The status bar owns these once they sit in it; it may go first.
    QPointer<QLabel> m_pDeviceText;
    QPointer<QLabel> m_pChannelLabel[4];
    QPointer<CIndicatorStatic> m_pTemperature[4];
    QPointer<CIndicatorStatic> m_pStirring[4];

    // The instrument and the channel commands.
    CMeasurementEngine& m_engine;
    std::unique_ptr<CInstrumentSession> m_pOwnSession; // without the application's
    CInstrumentSession* m_pSession;
    CWaterCalibrationDialogs m_waterDialogs{m_engine};
    std::vector<std::function<void()>> m_instrumentSettingsReloads;
    QTimer m_counterDelay;
    CChannelClaim m_counterClaim;
    QPointer<CShapeDataDlg> m_pShapeDlg;
    CShapeEvaluator* m_pShapeEvaluator = nullptr;
    QPointer<CWillebrandResultDlg> m_pWillebrandDlg;

    // The platelet counter (view/zorvview_counter.cpp).
    CCounter* m_pCounter = nullptr;
    QPointer<CCellCountDataDlg> m_pCellCountDlg;
    QPointer<CCounterRecalcDlg> m_pCounterRecalcDlg;
};

} // namespace zorv
