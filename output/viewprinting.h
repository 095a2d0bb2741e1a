#pragma once
// The view's printing: the page layout of the selected records (one picture
// of all, one picture per record, or text only), of the von Willebrand
// result and of the cell-count list, page after page on an IPrintPage. The
// curves, their ranges and their maxima come from the view through
// ViewPrintSource; this code only places them.
#include "output/printpage.h"
#include "output/printsettings.h"
#include "plot/plotroutines.h"

#include <QColor>
#include <QString>

class QPagedPaintDevice;

#include <deque>
#include <functional>
#include <vector>

namespace zorv {

class CListDataItem;
class CSettingsStore;

enum : int { PRINT_SOURCE_RECORDS = 0, PRINT_SOURCE_WILLEBRAND = 1, PRINT_SOURCE_COUNTER = 2 };

// The maximum and the maximum slope of one curve, points counted from the
// record's evaluation start; the slope is divided by dScale when printed.
struct CurveMaxima {
    double dMax = 0;
    int nMaxPoint = 0;
    double dMaxSlope = 0;
    int nMaxSlopePoint = 0;
    double dScale = 1; // 1 outside the per-cent display
};

struct RecordMaxima {
    CurveMaxima light;
    CurveMaxima radius;
};

// How the curve parameters of a record are to be computed.
struct MaximaRequest {
    int nPointsPerSecond = 4;
    bool bPercent = true;
    bool bSmoothing = true;
    int nSlopeHalfInterval = 10;
};

struct CounterPrintRow {
    QString strComment;
    double dConcentration = 0;
    double dExtinction = 0;
};

struct WillebrandPrintData {
    QString strName;
    QString strDate;
    double dTestSlope = 0;
    double dFactor = 0;
    PlotPainter plot; // the calibration plot
};

// The view's switches as printing reads them.
struct ViewPrintState {
    int nPrintSource = PRINT_SOURCE_RECORDS;
    bool bUncalibrated = false;
    bool bImported = false;
    bool bWholeRecord = false;
    bool bShowNormLimits = false;
    int nSlopeHalfInterval = 10;
    QString strDocumentPath;
};

// What the view and the procedures supply; a function left empty gives nothing.
struct ViewPrintSource {
    // Display indexes of the selected rows, in list order.
    std::function<std::vector<int>()> selectedRows;
    // The record at a display index, or null.
    std::function<const CListDataItem*(int nDisplayIndex)> record;
    // Widens the ranges by the selected records (range mode as the curve window takes it).
    std::function<void(PrintRanges& ranges, int nRangeMode)> selectionRanges;
    // The ranges of one record, widened from zero and adjusted as the curve window does.
    std::function<void(int nDisplayIndex, PrintRanges& ranges, int nRangeMode)> recordRanges;
    // The curve parameters of the record at a display index; false when its
    // evaluation range is empty.
    std::function<bool(int nDisplayIndex, const CListDataItem& record, const MaximaRequest& request,
                       RecordMaxima& maxima)>
        maxima;
    // The curve colour of a colour slot (slot 0 is black).
    std::function<QColor(int nColorIndex)> curveColour;
    // The cell-count list and the von Willebrand result, for their print sources.
    std::function<std::vector<CounterPrintRow>()> counterRows;
    std::function<WillebrandPrintData()> willebrand;
};

// Replaces every "&x" whose character the function knows, in one pass over
// the text: what a replacement brings is never expanded again, and an "&x"
// it does not know stays as it is.
QString ExpandMacros(const QString& text, const std::function<bool(QChar macro, QString& value)>& value);

// One print job: the queue of what is still to print and the numbering
// continue from page to page; page 1 starts everything over.
class CViewPrinting {
public:
    CViewPrinting(const PrintSettings& settings, ViewPrintState state, ViewPrintSource source);

    void OnBeginPrinting() { m_bPrintDone = false; }
    // Whether page nPage is to be printed.
    bool OnPrepareDC(int nPage) const { return nPage == 1 || !m_bPrintDone; }
    void OnPrint(IPrintPage& page, int nPage);

    // The whole job from page 1, for printing and for every preview: pages
    // come from fnPage (null ends the job) until the last entry is printed;
    // never more pages than entries + 2. Returns the pages printed.
    int Render(const std::function<IPrintPage*(int nPage)>& fnPage);

    // The header of a page: "&P" the page number, "&F" the document's path.
    static QString ExpandHeader(const QString& header, int nPage, const QString& path);
    // The subtitle of a record without "&M"; bMaxima tells whether it held "&M".
    QString ExpandSubtitle(const CListDataItem& record, bool* pbMaxima = nullptr) const;

    std::deque<int> m_printQueue;
    int m_nPrintRecordNo = 1;
    bool m_bPrintDone = false;

private:
    struct Geometry;
    struct Line {
        QString text;
        QColor colour;
        int nAdvance; // lines y moves on after it
    };
    using Block = std::vector<Line>;

    void PrintRecordsDefault(IPrintPage& page, Geometry& g, int nPage);
    void PrintRecordsOneByOne(IPrintPage& page, Geometry& g, int nPage);
    void PrintRecordsText(IPrintPage& page, Geometry& g, int nPage);
    void PrintWillebrand(IPrintPage& page, Geometry& g);
    void PrintCounterList(IPrintPage& page, Geometry& g, int nPage);

    void FillQueue();
    // Takes the queue's records in order while place() prints them; done when empty.
    void PrintQueue(const std::function<bool(int nIndex, const CListDataItem& record)>& place);
    // "#n" line, subtitle and maxima lines of the default and text-only layouts.
    void PrintNumberedBlocks(IPrintPage& page, Geometry& g, bool bPageEmpty, bool bTextOnly);
    int HalfWidth(const Geometry& g) const;
    int PictureHeight(const Geometry& g) const;
    // Pictures of the records in two boxes at y (default and one-per-record layouts).
    void DrawPictures(IPrintPage& page, Geometry& g, const std::vector<int>& records, const PrintRanges& ranges);
    // The maxima lines of a record as its layout writes them.
    void AddMaximaLines(Block& block, int nIndex, const CListDataItem& record, bool bBothAlways) const;
    // Lines from the first to the last printed one.
    static int PrintedLines(const Block& block);
    // Writes the block when it fits above the bottom margin, or cut there
    // when it would not fit even on an otherwise empty page.
    bool PlaceBlock(IPrintPage& page, Geometry& g, const Block& block, int nExtraHeight, bool& bPageEmpty,
                    const std::function<void()>& drawExtra);
    void WriteBlock(IPrintPage& page, Geometry& g, const Block& block);
    // A line at (x, y) cut with an ellipsis where it would pass nRight.
    static void WriteLine(IPrintPage& page, int x, int y, const QString& text, int nRight, const QColor& colour);
    // A row of the cell-count list that fits between the margins.
    static QString CounterRow(const IPrintPage& page, const Geometry& g, const CounterPrintRow& row);

    bool Percent() const { return !m_state.bUncalibrated && !m_state.bImported; }
    bool Smoothing() const { return !m_state.bImported; }
    int PointsPerSecond() const { return zorv::PointsPerSecond(m_state.bImported); }

    PrintSettings m_settings;
    ViewPrintState m_state;
    ViewPrintSource m_source;
    std::vector<CounterPrintRow> m_counterRows;
    int m_nEntries = 0; // what page 1 queued
};

// Prints the whole job on a printer (also the printer of a preview) or a PDF
// writer, from page 1, with the printer font read from the store now and made
// at the device's resolution; graphs go to the curve drawing given. Returns
// the pages printed, 0 when the device cannot be painted on.
int RenderPrintJob(CViewPrinting& job, QPagedPaintDevice& device, CSettingsStore& store, GraphPainter graphPainter);

} // namespace zorv
