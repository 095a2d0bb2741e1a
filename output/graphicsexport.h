#pragma once
// The view's graphs as pictures: one graph of records drawn into a picture
// with room for its labels (graphics export and the four-dose report), the
// clipboard's vector picture with its bitmap, PNG files under the name rule
// of the export, and the curve window's pixels as a BMP file.
#include "output/printpage.h"
#include "plot/graphpainter.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QMimeData;
class QPaintDevice;
class QWidget;

namespace zorv {

class CListDataItem;

// What the pictures are drawn from: the view's records, its display
// switches and its curve drawing.
struct GraphSource {
    // The record list has had a selection (nothing is drawn before).
    std::function<bool()> curvesShown;
    // Display indexes of the selected rows, in list order.
    std::function<std::vector<int>()> selectedRows;
    // The record at a display index, or null.
    std::function<const CListDataItem*(int nDisplayIndex)> record;
    // A graph with the view's display switches set: per cent, smoothing as
    // the curve window smooths, whole record, imported, norm limits.
    std::function<PrintGraph()> flags;
    // What the graph painter draws from and takes the ranges from.
    std::function<GraphState()> state;
};

enum : int { kExportPictureSize = 900 };

// Curve pen of the exported pictures from the thickness slider 0..100:
// 0..30 units.
int ExportPenWidth(int nThickness);
// Character cell of the exported pictures from the font slider 0..100:
// 45..90 units.
int ExportFontHeight(int nFontSize);
// Bold "Arial" of that cell height on the device.
QFont ExportFont(int nFontSize, const QPaintDevice* pDevice);

// A picture's graph box before it makes room for its labels: from
// (left, top) to (width + left - width reduction, height + top - height
// reduction), right and bottom edges outside it.
QRect ExportBox(int nWidth, int nHeight, int nLeft, int nWidthReduction, int nHeightReduction, int nTop);

// One graph of the records (display indexes) into the box, with the
// painter's font: the ranges start at `start`, the box makes room for the
// value labels at the left, a line at the top and the bottom and the time
// label at the right. Nothing while the curves are not shown or without a
// record.
void DrawExportGraph(QPainter& dc, const GraphSource& source, const std::vector<int>& records,
                     const PrintRanges& start, const QRect& box, int nColorMode, int nPenWidth, int nGraph);

// How the export dialog draws.
struct ExportOptions {
    int nGraph = PRINT_GRAPH_LIGHT;
    int nColorMode = 0;
    int nThickness = 0; // 0..100
    int nFontSize = 0;  // 0..100
};

// The selected records' graph on a white 900 x 900 picture, box (10, 10) to
// (900, 900): what File saves.
QImage MakeExportPicture(const GraphSource& source, const ExportOptions& options);

// The clipboard's picture: an SVG of 3 x 3 inches at 300 units per inch,
// box (10, 10) to (900, 890) on an unpainted background, and the same graph
// on a white 900 x 900 bitmap. Null when the SVG cannot be made.
QMimeData* MakeClipboardPicture(const GraphSource& source, const ExportOptions& options);
inline constexpr const char* kSvgMimeType = "image/svg+xml";

// Where File writes a picture chosen under `chosen`: the same folder and
// title (the name without its last extension) with ".png".
QString ExportPngPath(const QString& chosen);
// Writes the picture there; a file that the save dialog did not already
// offer to replace is replaced only on Yes. A failed write is reported.
// True when the file was written.
bool SaveExportPng(const QImage& picture, const QString& chosen);

// Asks for a BMP file and writes the window's pixels into it, drawn afresh;
// a failed write is reported. True when a file was written.
bool ExportWindowBmp(QWidget& window);

} // namespace zorv
