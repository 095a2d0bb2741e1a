// The view's printing, graphics export, four-dose report and Debug dialog:
// the commands, and what the page layouts and pictures take from the view.
#include "view/zorvview.h"

#include "channels/counter.h"
#include "dialogs/modaldialog.h"
#include "lib/prompt.h"
#include "output/dosereportdlg.h"
#include "output/exportgraphicsdlg.h"
#include "output/jobprintdialog.h"
#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "view/signalwnd.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <mutex>

namespace zorv {
// Every command handler the frame keeps holds a guarded pointer to the view and does nothing once
// the view is gone. Printing and preview first go through PrepareDocumentPrinter, which picks the
// hooked printer or the view's own. They then call PrintOn, which renders a CViewPrinting job
// built from the print dialog's settings, a snapshot of the view's flags and the callbacks of
// MakePrintSource. MakeGraphState snapshots what a graph painter needs. MakeGraphSource and
// MakeReportSource wrap it in callbacks that the export and dose-report dialogs call later, at
// their own time.
void CZorvView::RegisterOutputCommands()
{
    const QPointer<CZorvView> self(this);
    // The lambda is called only during registration, so capturing by reference is enough; each
    // stored handler copies the guarded pointer and the member-function pointer and calls that
    // member on the live view.
    auto command = [&](int nId, void (CZorvView::*fn)()) {
        m_pFrame->SetCommandHandler(nId, [self, fn] {
            if (self)
                (self.data()->*fn)();
        });
    };
    command(ID_PRINT_PROPERTIES, &CZorvView::OnPrintProperties);
    command(ID_FILE_PRINT_RECORDS, &CZorvView::OnPrintWithProperties);
    command(ID_FILE_PRINT, &CZorvView::OnFilePrint);
    command(ID_FILE_PRINT_PREVIEW, &CZorvView::OnFilePrintPreview);
    command(ID_EXPORT_GRAPHICS, &CZorvView::OnExportGraphics);
    command(ID_EXPORT_GRAPH_BMP, &CZorvView::OnExportGraph);
    command(ID_DOSE_REPORT, &CZorvView::OnDoseReport);
}

// The first hook supplies the printer that jobs use; the name and setup hooks go to the
// print-properties dialog.
void CZorvView::SetPrinterHooks(std::function<QPrinter*()> fnPrinter, std::function<QString()> fnPrinterName,
                                std::function<void()> fnPrinterSetup)
{
    m_fnPrinter = std::move(fnPrinter);
    m_dlgPrint.SetPrinterHooks(std::move(fnPrinterName), std::move(fnPrinterSetup));
}

void CZorvView::OnPrintProperties() { m_dlgPrint.DoModal(); }

void CZorvView::OnPrintWithProperties()
{
    m_dlgPrint.DoModal(); // whatever its answer
    OnFilePrint();
}

// Uses the hooked printer when the hook exists and returns non-null, otherwise the view's own
// printer; the reference stays valid for the caller's whole job.
QPrinter& CZorvView::PrepareDocumentPrinter()
{
    QPrinter* pPrinter = m_fnPrinter ? m_fnPrinter() : nullptr;
    if (!pPrinter) {
        // Created once and kept in m_pOwnPrinter, so its settings carry over from one job to the
        // next.
        if (!m_pOwnPrinter)
            m_pOwnPrinter = std::make_shared<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        pPrinter = m_pOwnPrinter.get();
    }
    QPrinter& printer = *pPrinter;
    // Every job prints from page 1 to its end.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    printer.setDocName(m_pDocument ? m_pDocument->GetTitle() : QString());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // Without a printer the job becomes a PDF file beside the document.
        QString path = m_pDocument ? m_pDocument->GetPathName() : QString();
        // An empty or relative path keeps only its file name and moves to the default folder:
        // "run.qzv" becomes "<default folder>/run.qzv", so the job goes to "<default
        // folder>/run.pdf".
        if (QFileInfo(path).isRelative()) {
            QString folder;
            CZorvDoc::GetDefaultFolder(folder);
            path = QDir(folder).filePath(QFileInfo(path).fileName());
        }
        const QFileInfo document(path);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // completeBaseName drops only the last suffix, so "a.b.qzv" gives "a.b.pdf".
        printer.setOutputFileName(document.dir().filePath(document.completeBaseName() + QStringLiteral(".pdf")));
    }
    return printer;
}

void CZorvView::OnFilePrint()
{
    QPrinter& printer = PrepareDocumentPrinter();
    CJobPrintDialog dlg(&printer, this);
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    // Set again after the dialog, so any page choice made in it is overridden and the whole job
    // prints.
    printer.setPrintRange(QPrinter::AllPages);
    // A result of 0 from PrintOn is reported only for PDF output, naming the file that could not
    // be written; a failed job on a real printer is silent.
    if (PrintOn(printer) == 0 && printer.outputFormat() == QPrinter::PdfFormat)
        AfxMessageBox(LoadText(IDS_WRITE_FAILED).arg(QDir::toNativeSeparators(printer.outputFileName())),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CZorvView::OnFilePrintPreview()
{
    QPrinter& printer = PrepareDocumentPrinter();
    QPrintPreviewDialog preview(&printer, this);
    // Every request, at every zoom or page setup, renders the job from page 1.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        // The preview renders into the printer it is given, so nothing is drawn when it gives
        // none.
        if (p)
            PrintOn(*p);
    });
    RunModal(preview);
}

// Returns what RenderPrintJob returns, and OnFilePrint treats 0 as failure; the painter's state is
// taken after the lock, so the records and selection it holds are those being rendered.
int CZorvView::PrintOn(QPagedPaintDevice& device)
{
    CViewPrinting job(m_dlgPrint.Settings(), MakePrintState(), MakePrintSource());
    // The job reads the list as it is now, under the lock that every saver takes.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    CGraphPainter painter(MakeGraphState());
    return RenderPrintJob(job, device, g_settings,
                          [&painter](QPainter& dc, const PrintGraph& g) { DrawPrintGraph(dc, g, painter); });
}

// Only flags and the document path are copied, and the ints become bools, so the page layout
// cannot change the view.
ViewPrintState CZorvView::MakePrintState() const
{
    ViewPrintState s;
    s.nPrintSource = m_nPrintSource;
    s.bUncalibrated = m_bUncalibrated != 0;
    s.bImported = m_bImported != 0;
    s.bWholeRecord = m_bWholeRecord != 0;
    s.bShowNormLimits = m_bShowNormLimits != 0;
    s.nSlopeHalfInterval = m_nSlopeHalfInterval;
    s.strDocumentPath = m_pDocument ? m_pDocument->GetPathName() : QString();
    return s;
}

// pCache points at the view's own curve cache rather than a copy, so the state must not outlive
// the view; without a list control the selection stays empty.
GraphState CZorvView::MakeGraphState()
{
    GraphState s;
    s.pItems = m_pDocument ? m_pDocument->GetRecords() : nullptr;
    s.bCurvesShown = m_pDocument && m_pDocument->m_bCurvesShown;
    if (m_list)
        s.arrSelection = m_list->SelectedRows();
    s.bUncalibrated = m_bUncalibrated;
    s.bImported = m_bImported;
    s.bWholeRecord = m_bWholeRecord;
    s.bSmoothing = m_bSmoothing;
    s.bShowNormLimits = m_bShowNormLimits;
    s.bShow100 = m_bShow100;
    s.nSlopeHalfInterval = m_nSlopeHalfInterval;
    s.arrNormLimits = m_arrNormLimits;
    s.crNormLimits = m_crNormLimits;
    s.pCache = &m_curveCache;
    // Printing and export follow the curve window's literal drawing.
    s.bLiteral = m_wndSignal && m_wndSignal->IsLiteralDrawing();
    return s;
}

ViewPrintSource CZorvView::MakePrintSource()
{
    ListViewItems* pItems = m_pDocument ? m_pDocument->GetRecords() : nullptr;
    ViewPrintSource s;
    // Selection is read when the callback runs, but the record list pointer is the one taken when
    // the source was built.
    s.selectedRows = [this] { return m_list->SelectedRows(); };
    s.record = [pItems](int i) -> const CListDataItem* { return pItems ? pItems->GetAt(i) : nullptr; };
    // Each call builds a fresh painter from the current view state and writes the extremes of the
    // selected rows into r; the point count is dropped.
    s.selectionRanges = [this, pItems](PrintRanges& r, int nMode) {
        int nPoints = 0;
        CGraphPainter painter(MakeGraphState());
        const std::vector<int> rows = painter.State().arrSelection;
        painter.CalcRangesOfIndexList(&rows, pItems, &r.dLightMax, &r.dLightMin, &r.dRadiusMax, &r.dRadiusMin,
                                      &nPoints, nMode);
    };
    // Unlike the selection's ranges, a single record's ranges pass through AdjustRanges before
    // they are returned.
    s.recordRanges = [this, pItems](int i, PrintRanges& r, int nMode) {
        int nPoints = 0;
        CGraphPainter painter(MakeGraphState());
        painter.UpdateRecordRange(i, pItems, &r.dLightMax, &r.dLightMin, &r.dRadiusMax, &r.dRadiusMin, &nPoints,
                                  nMode);
        painter.AdjustRanges(&r.dLightMax, &r.dLightMin, &r.dRadiusMax, &r.dRadiusMin);
    };
    // Returns false, leaving m untouched, when the record's curve parameters cannot be computed;
    // otherwise fills both curves with maximum, its index, steepest slope, its index and divisor.
    s.maxima = [this](int i, const CListDataItem&, const MaximaRequest& q, RecordMaxima& m) {
        CurveParams res;
        if (!CalcCurveParameters(i, q.nPointsPerSecond, false, q.bPercent, q.bSmoothing, q.nSlopeHalfInterval, &res))
            return false;
        m.light = {res.dLightMax, res.nLightMaxIndex, res.dLightMaxSlope, res.nLightMaxSlopeIndex, res.dLightDivisor};
        m.radius = {res.dRadiusMax, res.nRadiusMaxIndex, res.dRadiusMaxSlope, res.nRadiusMaxSlopeIndex,
                    res.dRadiusDivisor};
        return true;
    };
    s.curveColour = [](int nSlot) { return CurveColor(nSlot); };
    s.counterRows = [this] {
        std::vector<CounterPrintRow> rows;
        // Print source 2: the counter's cell-count list.
        if (m_pCounter)
            for (const CounterResult& r : m_pCounter->m_arrResults)
                rows.push_back({r.strComment, r.dConcentration, r.dExtinction});
        return rows;
    };
    // Without a Willebrand hook the print gets default-constructed data.
    s.willebrand = [this] { return m_fnWillebrandPrint ? m_fnWillebrandPrint() : WillebrandPrintData{}; };
    return s;
}

GraphSource CZorvView::MakeGraphSource()
{
    ListViewItems* pItems = m_pDocument ? m_pDocument->GetRecords() : nullptr;
    GraphSource s;
    s.curvesShown = [this] { return m_pDocument && m_pDocument->m_bCurvesShown; };
    s.selectedRows = [this] { return m_list->SelectedRows(); };
    s.record = [pItems](int i) -> const CListDataItem* { return pItems ? pItems->GetAt(i) : nullptr; };
    // Evaluated at each call, so a picture follows the view's flags at the moment it is drawn.
    s.flags = [this] {
        PrintGraph g;
        g.bImported = m_bImported != 0;
        // Percent needs a calibrated, non-imported list: an imported list gets bPercent and
        // bSmoothing false whatever the other flags say.
        g.bPercent = !m_bUncalibrated && !g.bImported;
        // The pictures follow the curve window's Filter Off, unlike printing.
        g.bSmoothing = m_bSmoothing && !g.bImported;
        g.bWholeRecord = m_bWholeRecord != 0;
        g.bShowNormLimits = m_bShowNormLimits != 0;
        return g;
    };
    s.state = [this] { return MakeGraphState(); };
    return s;
}

ReportSource CZorvView::MakeReportSource()
{
    ReportSource s;
    s.graphs = MakeGraphSource();
    s.norm = [this](const CListDataItem& r) {
        CNormBand band;
        const GraphState state = MakeGraphState();
        band.SetFromRecord(&r, &state);
        return static_cast<NormLimit>(band);
    };
    // Returns false for a point outside the record's evaluation range, such as -1 or nLength, or
    // when the parameters fail; otherwise fills the light and radius values at that point.
    s.value = [this](const CListDataItem& r, int nPoint, double& dLight, double& dRadius) {
        if (nPoint < 0 || nPoint >= EvaluationRange(r, false).nLength)
            return false; // past the curve
        CurveParams res;
        res.nGivenIndex = nPoint;
        // A record of the list is answered from the curves the view keeps.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        const ListViewItems* pItems = m_pDocument ? m_pDocument->GetRecords() : nullptr;
        int nIndex = -1;
        // The record is found by address, not by content, and the search stops at the first match.
        for (int i = 0; pItems && i < pItems->GetCount() && nIndex < 0; ++i)
            if (pItems->GetAt(i) == &r)
                nIndex = i;
        if (nIndex >= 0) {
            // A list record uses the view's cache with four points a second; a record not in the
            // list is computed into temporary buffers of its own point count.
            if (!m_curveCache.CalcCurveParameters(nIndex, r, 4, false, true, true, m_nSlopeHalfInterval, &res))
                return false;
        } else {
            std::vector<double> light(static_cast<size_t>(r.m_nPoints)), radius(light.size());
            if (!CalcCurveParameters(r, 4, false, true, true, m_nSlopeHalfInterval, light.data(), radius.data(),
                                     &res))
                return false;
        }
        dLight = res.dLightValue;
        dRadius = res.dRadiusValue;
        return true;
    };
    return s;
}

void CZorvView::OnExportGraphics()
{
    // Created on first use and kept, so later exports reuse the dialog and the graph source it was
    // built with.
    if (!m_pExportDlg)
        m_pExportDlg = new CExportGraphicsDlg(MakeGraphSource(), this);
    m_pExportDlg->DoModal();
}

// Dereferences the curve window, so it must exist whenever this command can run.
void CZorvView::OnExportGraph() { ExportWindowBmp(*m_wndSignal); }

void CZorvView::OnDoseReport()
{
    // Built afresh for each report, with a source whose callbacks read the view at the time they
    // run.
    CDoseReportDlg dlg(MakeReportSource(), this);
    dlg.DoModal();
}

} // namespace zorv
