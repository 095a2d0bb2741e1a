/*
 * Draws one graph of records into a box on any QPainter, and builds on that the export dialog's
 * 900 x 900 picture, the clipboard's SVG-plus-bitmap pair, PNG saving under the export's naming
 * rule and a window grab saved as BMP. DrawExportGraph is the core. It fills the value ranges from
 * a starting range while holding the records lock, shrinks the box by label sizes measured with
 * the painter's current font, then hands a completed PrintGraph to DrawPrintGraph. Each caller
 * therefore sets the painter's font first. The file writers ask before replacing a file and report
 * failed writes themselves through Prompt.
 */
#include "output/graphicsexport.h"

#include "lib/filedialogs.h"
#include "lib/prompt.h"
#include "output/bmpwriter.h"
#include "output/metafiledc.h"
#include "output/pngwriter.h"
#include "output/printfont.h"
#include "plot/plotroutines.h"
#include "records/recordslock.h"
#include "res/texts.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zorv {
namespace {

// The right edge of a graph box keeps room for the time axis's last label.
const QString kMinutesLabel = QStringLiteral("000мин");

int ExportRangeMode(const PrintGraph& flags) { return RangeModeOf(flags.bPercent, flags.bWholeRecord); }

// The export dialog's graph of the selected records in a picture of
// 900 x 900 units.
void DrawSelectionGraph(QPainter& dc, const GraphSource& source, const ExportOptions& o, int nHeightReduction)
{
    // A missing selectedRows callback means no rows, and DrawExportGraph then draws nothing.
    const std::vector<int> rows = source.selectedRows ? source.selectedRows() : std::vector<int>{};
    // Height reduction 10 gives the box (10, 10) to (900, 900); 20 gives a bottom of 890.
    const QRect box = ExportBox(kExportPictureSize, kExportPictureSize, 10, 10, nHeightReduction, 10);
    DrawExportGraph(dc, source, rows, PrintRanges{-1e11, 1e11, -1e11, 1e11}, box, o.nColorMode,
                    ExportPenWidth(o.nThickness), o.nGraph);
}

QImage WhitePicture()
{
    QImage image(kExportPictureSize, kExportPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void ReportWriteFailure(const QString& path)
{
    Prompt().Message(LoadText(IDS_WRITE_FAILED).arg(QDir::toNativeSeparators(path)), MB_OK | MB_ICONEXCLAMATION,
                     IDS_WRITE_FAILED);
}

} // namespace

// Examples: slider 0 gives 0, 50 gives 15, 100 gives 30.
int ExportPenWidth(int nThickness) { return nThickness * 30 / 100; }

int ExportFontHeight(int nFontSize)
{
    // Examples: slider 0 gives d = 20 and a height of 45; slider 50 gives d = 13 and 69; slider
    // 100 gives d = 10 and 90. The d > 0 guard only matters for values far above 100.
    const int d = static_cast<int>(20 / (nFontSize / 100.0 + 1));
    return d > 0 ? 900 / d : 900;
}

QFont ExportFont(int nFontSize, const QPaintDevice* pDevice)
{
    return FontByCellHeight(QStringLiteral("Arial"), ExportFontHeight(nFontSize), 700, false, pDevice);
}

QRect ExportBox(int nWidth, int nHeight, int nLeft, int nWidthReduction, int nHeightReduction, int nTop)
{
    // Width and height come out as nWidth − nWidthReduction and nHeight − nHeightReduction, for
    // example 900 − 10 = 890.
    const int right = nWidth + nLeft - nWidthReduction;
    const int bottom = nHeight + nTop - nHeightReduction;
    return QRect(nLeft, nTop, right - nLeft, bottom - nTop);
}

void DrawExportGraph(QPainter& dc, const GraphSource& source, const std::vector<int>& records,
                     const PrintRanges& start, const QRect& box, int nColorMode, int nPenWidth, int nGraph)
{
    // The painter is left untouched in each of these cases.
    if (!source.curvesShown || !source.curvesShown() || records.empty() || !source.state)
        return;
    dc.setPen(Qt::black);
    dc.setBackgroundMode(Qt::TransparentMode);
    // Without a flags callback the graph starts from a default PrintGraph.
    PrintGraph g = source.flags ? source.flags() : PrintGraph{};
    g.ranges = start;
    CGraphPainter painter(source.state());
    {
        // The lock is held only while the ranges are read from the record items.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        int nPoints = 0;
        painter.CalcRangesOfIndexList(&records, painter.State().pItems, &g.ranges.dLightMax, &g.ranges.dLightMin,
                                      &g.ranges.dRadiusMax, &g.ranges.dRadiusMin, &nPoints, ExportRangeMode(g));
    }

    // The metrics use the painter's own font and device, so the margins match the text as it will
    // actually be drawn there.
    const QFontMetrics fm(dc.font(), dc.device());
    const int H = fm.height() + fm.leading();
    const bool bLight = nGraph == PRINT_GRAPH_LIGHT;
    auto label = [bLight](double v) { return QString::asprintf(bLight ? "%.0f%%" : "%.2f", v); };
    const double hi = bLight ? g.ranges.dLightMax : g.ranges.dRadiusMax;
    const double lo = bLight ? g.ranges.dLightMin : g.ranges.dRadiusMin;
    QRect shrunk = box;
    // The left margin takes the wider of the top and bottom value labels: "%.0f%%" for light, two
    // decimals for radius.
    shrunk.setLeft(box.left() + std::max(fm.horizontalAdvance(label(hi)), fm.horizontalAdvance(label(lo))));
    shrunk.setTop(box.top() + H);
    shrunk.setRight(box.right() - fm.horizontalAdvance(kMinutesLabel));
    shrunk.setBottom(box.bottom() - H);

    g.box = shrunk;
    // Any nGraph other than the light graph is drawn as the radius graph.
    g.nGraph = bLight ? PRINT_GRAPH_LIGHT : PRINT_GRAPH_RADIUS;
    g.records = records;
    g.nColorMode = nColorMode;
    g.nPenWidth = nPenWidth;
    // save() and restore() stop pen or font changes made by DrawPrintGraph from leaking back to
    // the caller.
    dc.save();
    DrawPrintGraph(dc, g, painter);
    dc.restore();
}

QImage MakeExportPicture(const GraphSource& source, const ExportOptions& options)
{
    QImage image = WhitePicture();
    QPainter dc(&image);
    // The font is sized against the image, so its cell height is measured in image pixels.
    dc.setFont(ExportFont(options.nFontSize, &image));
    DrawSelectionGraph(dc, source, options, 10);
    return image;
}

QMimeData* MakeClipboardPicture(const GraphSource& source, const ExportOptions& options)
{
    QBuffer svg;
    QSvgGenerator metafile;
    // 3 inches at 300 units per inch gives 900 x 900 drawing units, the same as the bitmap.
    if (!CreateMetafileDCWithRef(metafile, &svg, 3, 3, 300))
        return nullptr;
    {
        // The painter is scoped so painting has ended, and the SVG is complete, before svg.data()
        // is read.
        QPainter dc(&metafile);
        dc.setFont(ExportFont(options.nFontSize, &metafile));
        DrawSelectionGraph(dc, source, options, 20);
    }
    QImage image = WhitePicture();
    {
        QPainter dc(&image);
        dc.setFont(ExportFont(options.nFontSize, &image));
        DrawSelectionGraph(dc, source, options, 20);
    }
    // The caller owns the returned object.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kSvgMimeType), svg.data());
    data->setImageData(image);
    return data;
}

QString ExportPngPath(const QString& chosen)
{
    // completeBaseName keeps everything before the last dot, so "out/a.b.jpg" becomes
    // "out/a.b.png".
    const QFileInfo info(chosen);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
}

bool SaveExportPng(const QImage& picture, const QString& chosen)
{
    const QString path = ExportPngPath(chosen);
    // The save dialog asked about the name chosen, not about this one.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath() && QFileInfo::exists(path)) {
        const QString question = LoadText(IDS_REPLACE_FILE).arg(QDir::toNativeSeparators(path));
        // Any answer other than Yes aborts without writing.
        if (Prompt().Message(question, MB_YESNO | MB_ICONEXCLAMATION, IDS_REPLACE_FILE) != IDYES)
            return false;
    }
    if (!SavePngFile(picture, path)) {
        ReportWriteFailure(path);
        return false;
    }
    return true;
}

bool ExportWindowBmp(QWidget& window)
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Graphic files (*.bmp)|*.bmp|All files (*.*)|*.*||");
    request.defaultExt = QStringLiteral("bmp");
    request.bConfirmOverwrite = true;
    QString path;
    // Cancel returns false with nothing written.
    if (!FileDialogs().GetSaveFileName(request, path) || path.isEmpty())
        return false;
    // grab() paints the window afresh into the picture.
    const QImage pixels = window.grab().toImage();
    if (!WriteBmpFile(pixels, path)) {
        ReportWriteFailure(path);
        return false;
    }
    return true;
}

} // namespace zorv
