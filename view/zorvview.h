#pragma once
// The main window's view: the open document's records in a list with check
// boxes and curve colours, a splitter bar, and the curve window that draws
// the selected records. It holds the display settings that every drawing
// reads, the channels' recording settings and histories, the norm limits and
// the status-bar panes of the four channels.
#include "output/printpropertiesdlg.h"
#include "output/viewprinting.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "view/curveparams.h"
#include "view/recordlist.h"

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenuBar;
class QPrinter;

namespace zorv {

class CCounter;
class CExportGraphicsDlg;
class CSignalWnd;
struct GraphSource;
struct ReportSource;
class CSlopeParamsDlg;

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
};

class CZorvView : public QWidget, public IZorvDocView {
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

    explicit CZorvView(CZorvDoc* pDoc, QWidget* parent = nullptr);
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
    // True once the first-second Open command has run.
    bool IsStartupOpenDone() const { return m_bStartupOpenDone; }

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

    // Settings the drawing reads.
    double m_dListShare = 0.4; // kept within 0.05 .. 0.95
    int m_nDragMode = 0;
    QString m_strSerialFilter;
    int m_nRecordLen[4] = {};
    int m_nSndSgnlTime[4] = {};
    int m_nRandomization[4] = {};
    int m_nRPM[4] = {};
    int m_nTemperature[4] = {};
    int m_bTemperatureOff[4] = {};
    std::map<QString, int> m_setNames[4];
    std::map<QString, int> m_setComments[4];
    std::map<float, int> m_setConcentrations[4];
    std::map<QString, int> m_setInducers[4];
    std::map<QString, int> m_setUnits[4];
    int m_bShowNormLimits = 0;
    std::vector<NormLimit> m_arrNormLimits;
    COLORREF m_crNormLimits = NORM_LIMITS_DEFAULT_COLOUR;
    int m_nSerial = 0;
    int m_nModel = 0;
    int m_bDeviceReady = 0;
    int m_bShow100 = 0;
    int m_bWholeRecord = 0;
    int m_bSmoothing = 1;
    int m_bWillebrandOnRadius = 1;
    int m_bImported = 0;
    int m_nPrintSource = 0;
    int m_bUncalibrated = 0;
    int m_nChannelMode[4] = {};
    // When the view's window was created; the Open dialog follows a second later.
    qint64 m_timeStart = 0;
    std::list<int> m_printQueue;
    int m_nSlopeHalfInterval = 10;
    int m_nWillebrandHalf1 = 10;
    int m_nWillebrandHalf2 = 3;
    int m_bShowSlope = 0;
    int m_bCellCountShown = 0;
    int m_bPrintDone = 0;
    int m_nPrintRecordNo = 0;

    // Printing, graphics export, the four-dose report and the Debug dialog
    // (view/zorvview_output.cpp).
    // The application's printer and printer setup; unset, the view prints on
    // a printer of its own and names the system's default printer.
    void SetPrinterHooks(std::function<QPrinter*()> fnPrinter, std::function<QString()> fnPrinterName,
                         std::function<void()> fnPrinterSetup);
    // What print source 2 prints: the counter's cell-count list.
    void SetPrintCounter(const CCounter* pCounter) { m_pPrintCounter = pCounter; }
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
    void OnDebugLed();            // 32879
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
    // A graph of the printed and exported pages through the curve window.
    void DrawPrintGraph(QPainter& dc, const PrintGraph& graph);
    CPrintPropertiesDlg m_dlgPrint{this};
    CExportGraphicsDlg* m_pExportDlg = nullptr;

    // The status-bar panes (empty until the frame has its view).
    QLabel* GetDeviceText() const { return m_pDeviceText; }
    QLabel* GetChannelLabel(int ch) const { return m_pChannelLabel[ch]; }
    QLabel* GetTemperature(int ch) const { return m_pTemperature[ch]; }
    QLabel* GetStirring(int ch) const { return m_pStirring[ch]; }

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

    // Timer 1 (a second): the document's Open once, a second after start.
    void OnTimer(int nIDEvent);

private:
    void OnInitialUpdate();
    void CreateStatusPanes();
    void RegisterCommands();
    // The selection changed: colours, curves shown, cursor off, repaint.
    void OnItemChanged();
    // Every record's colour freed, then the selection coloured again.
    void ReassignColors();
    void SetMenuCheck(int nCommandId, bool bChecked);
    bool IsInSplitter(int x) const;

    void RegisterOutputCommands();

    CZorvDoc* m_pDocument;
    IViewFrame* m_pFrame = nullptr;
    std::function<QPrinter*()> m_fnPrinter;
    std::shared_ptr<QPrinter> m_pOwnPrinter; // deleted where QPrinter is known
    const CCounter* m_pPrintCounter = nullptr;
    std::function<WillebrandPrintData()> m_fnWillebrandPrint;
    CRecordListModel* m_pModel = nullptr;
    CRecordListCtrl* m_list = nullptr;
    CSignalWnd* m_wndSignal = nullptr;
    CSlopeParamsDlg* m_dlgSlope = nullptr;
    CColorSlots m_colorSlots;
    CRecordCurveCache m_curveCache;
    quint64 m_nCurveGeneration = 0;
    QBasicTimer m_timer1;
    bool m_bStartupOpenDone = false;
    std::function<void(const QString&)> m_fnRecent;
    // The status bar owns these once they sit in it; it may go first.
    QPointer<QLabel> m_pDeviceText;
    QPointer<QLabel> m_pChannelLabel[4];
    QPointer<QLabel> m_pTemperature[4];
    QPointer<QLabel> m_pStirring[4];
};

} // namespace zorv
