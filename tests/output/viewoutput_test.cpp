// The view's printing on real records: jobs printed to PDF and read back,
// the print dialog and preview, the cell-count and von Willebrand sources,
// the merged curves of vector output, and the commands the view hands to
// its frame.
#include "channels/counter.h"
#include "output/dosereportdlg.h"
#include "output/graphicsexport.h"
#include "records/listviewitems.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/output/outputtestsupport.h"
#include "plot/curveparams.h"
#include "view/signalwnd.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <map>
#include <memory>

namespace zorv {
namespace {

using namespace test;

// The maxima line printing must write for a record, computed here from the record.
QString ExpectedMaxima(const CListDataItem& r, bool bLight)
{
    // Scratch buffers with one entry per point of the record. CalcCurveParameters fills them with
    // the light and radius curves, and only the parameters it leaves in p are used here.
    std::vector<double> light(size_t(r.m_nPoints)), radius(size_t(r.m_nPoints));
    CurveParams p;
    // The line is built from a fresh computation on the record, so a match with the printed text
    // shows that printing used the same parameters. A failed computation is reported, but the line
    // is still formatted from whatever p holds.
    EXPECT_TRUE(CalcCurveParameters(r, 4, false, true, true, 10, light.data(), radius.data(), &p));
    const double max = bLight ? p.dLightMax : p.dRadiusMax;
    // Dividing an index by 4 gives seconds, which the format splits into minutes and seconds. An
    // index of 750 gives 187 s, printed as 3 and 7.
    const int at = (bLight ? p.nLightMaxIndex : p.nRadiusMaxIndex) / 4;
    // The slope is divided by the curve's divisor and multiplied by the same 4 the indexes are
    // divided by. A slope of 0.5 with divisor 1.0 gives 2.00.
    const double slope = (bLight ? p.dLightMaxSlope / p.dLightDivisor : p.dRadiusMaxSlope / p.dRadiusDivisor) * 4;
    const int slopeAt = (bLight ? p.nLightMaxSlopeIndex : p.nRadiusMaxSlopeIndex) / 4;
    // The text loaded for light or radius is the printf format. It takes the maximum, its minutes
    // and seconds, the slope, and the slope's minutes and seconds, in that order. It is loaded in
    // the current text language, so the expected line follows SetTextLanguageRussian.
    return QString::asprintf(LoadText(bLight ? 33019 : 33020).toUtf8().constData(), max, at / 60, at % 60, slope,
                             slopeAt / 60, slopeAt % 60);
}

// Prints the view's current job onto an A4 PDF held in memory at nDpi dots per inch and returns
// the PDF's bytes. The page count PrintOn reports goes to pPages when one is given.
QByteArray PrintToPdf(CZorvView& view, int nDpi = 600, int* pPages = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own scope so that destroying it finishes the PDF in the buffer
        // before the bytes are read below. Reading earlier would give an unfinished file.
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(nDpi);
        // PrintOn lays the whole job out on the writer and returns how many pages it produced.
        const int n = view.PrintOn(pdf);
        if (pPages)
            *pPages = n;
    }
    return buffer.data();
}

// Prints rows 0 and 2 of three records in each of three layouts and in both text languages, then
// reads the PDF back. It checks that only the selected records appear, each subtitle once with its
// maxima lines, and that numbering and caption counts follow the layout.
TEST(ViewOutput, SelectedRecordsPrintToPdfWithTheirSubtitlesAndMaxima)
{
    // For each layout: whether records print one picture each, whether only text prints, whether
    // blocks carry "#n" numbers, and how many graph captions the page holds in all.
    const struct {
        const char* name;
        int bOneAtATime, bOnlyText;
        bool bNumbered;
        int nCaptions;
    } layouts[] = {{"default", 0, 0, true, 2}, {"one_by_one", 1, 0, false, 4}, {"text", 0, 1, true, 0}};
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(l.name) + (bRussian ? " ru" : " en"));
            OutputHost host(3);
            // Row 1 stays unselected, so its absence from the text shows that only the selection
            // is printed.
            host.Select({0, 2});
            PrintSettings s;
            // With "&M" in the subtitle, each record adds a light line and a radius line, which
            // the loop over rows below checks one by one.
            s.m_strHeader = "Page &P";
            s.m_strSubtitle = "&N, &C &M";
            s.m_nGraphMode = GRAPH_BOTH;
            s.m_nColorMode = COLOR_COLORED;
            s.m_nThickness = 40;
            s.m_bOneAtATime = l.bOneAtATime;
            s.m_bPrintOnlyText = l.bOnlyText;
            host.UsePrintSettings(s);

            int nPages = 0;
            // The whole job must fit on one A4 page in every layout, as both the reported page
            // count and the pages read back confirm.
            const QByteArray bytes = PrintToPdf(host.View(), 600, &nPages);
            const PdfRead pdf = ReadPdf(bytes);
            ASSERT_TRUE(pdf.ok);
            ASSERT_EQ(nPages, 1);
            ASSERT_EQ(pdf.pages.size(), 1u);
            const QString text = pdf.Text();
            EXPECT_TRUE(text.contains("Page 1"));
            EXPECT_EQ(text.count("ADP 0, comment"), 1);
            EXPECT_EQ(text.count("ADP 2, comment"), 1);
            EXPECT_FALSE(text.contains("ADP 1"));
            // With two records, "#1" and "#2" both appear in the numbered layouts and neither
            // appears in the one-picture-per-record layout.
            EXPECT_EQ(text.contains("#1") && text.contains("#2"), l.bNumbered);
            for (int row : {0, 2})
                for (const bool bLight : {true, false})
                    EXPECT_EQ(text.count(ExpectedMaxima(*host.List().GetAt(row), bLight)), 1) << row << bLight;
            // The caption words also occur in the four maxima lines (two records, each with light
            // and radius). Those 4 are taken off before the remaining occurrences are compared
            // with the layout's caption count.
            EXPECT_EQ(text.count(LoadText(IDS_LIGHT_TRANSMISSION)) + text.count(LoadText(IDS_MEAN_RADIUS)) - 4, l.nCaptions);
            // The page is rendered at 100 dpi only to save a picture for review.
            const std::vector<QImage> pages = RenderPdf(bytes, 100);
            ASSERT_EQ(pages.size(), 1u);
            SaveForReview(pages[0], QString("print_%1_%2").arg(l.name, bRussian ? "ru" : "en"));
        }
    }
    // Resets the text language so that later tests start in English.
    SetTextLanguageRussian(false);
}

// With two records selected, a counter and a von Willebrand result are set on the view, and the
// print source alone decides which of the three is printed.
TEST(ViewOutput, CellCountListAndWillebrandResultPrintWhileTheirDialogsAreOpen)
{
    OutputHost host(2);
    host.Select({0, 1});
    CCounter counter(&host.m_doc);
    // The printed text must show 251.25 as "251.250" and 0.125 as "0.125", with three decimals.
    counter.m_arrResults = {{"Donor A", 251.25, 0.5, 0}, {"Donor B", 198.0, 0.125, 0}};
    // The view keeps the pointer, so the counter, a local here, must outlive the prints below.
    host.View().SetCounter(&counter);
    // The view calls this at print time to get the von Willebrand data. The plot only outlines its
    // box, and the factor 87.25 is checked after rounding to one decimal.
    host.View().SetWillebrandPrint([] {
        WillebrandPrintData d;
        d.strName = "Test 7";
        d.strDate = "16.12.2026";
        d.dTestSlope = 1.5;
        d.dFactor = 87.25;
        d.plot = [](QPainter& p, const QRect& box) { p.drawRect(box); };
        return d;
    });

    host.View().m_nPrintSource = PRINT_SOURCE_COUNTER;
    QString text = ReadPdf(PrintToPdf(host.View())).Text();
    EXPECT_TRUE(text.contains("Donor A"));
    EXPECT_TRUE(text.contains("251.250"));
    EXPECT_TRUE(text.contains("0.125"));
    EXPECT_TRUE(text.contains("Extinction"));
    // A counter page carries none of the records' text, even though records are selected.
    EXPECT_FALSE(text.contains("ADP 0"));

    host.View().m_nPrintSource = PRINT_SOURCE_WILLEBRAND;
    text = ReadPdf(PrintToPdf(host.View())).Text();
    EXPECT_TRUE(text.contains("Name:Test 7"));
    // 87.25 lies exactly halfway between 87.2 and 87.3, and which way it rounds depends on the
    // formatting's rounding rule, so either is accepted.
    EXPECT_TRUE(text.contains("Calculated percentage:87.3") || text.contains("Calculated percentage:87.2"));

    // Switching back to records must drop the counter list again.
    host.View().m_nPrintSource = PRINT_SOURCE_RECORDS;
    text = ReadPdf(PrintToPdf(host.View())).Text();
    EXPECT_TRUE(text.contains("ADP 0"));
    EXPECT_FALSE(text.contains("Donor A"));
}

// With no printer installed, the printer the view prepares writes a PDF named after the open
// document: "run 12.qzv" gives "run 12.pdf" in the same folder. The print dialog shown for it must
// offer no page ranges and must have printing to file on.
TEST(ViewOutput, PrintDialogOffersNoPageRangesAndFilesPdfNamedAfterTheDocument)
{
    // The expectations below hold only where no printer is installed, so the test is skipped where
    // one is.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    OutputHost host;
    const QString document = host.m_box.Path("run 12.qzv");
    // Opening the file gives the document the path that the PDF's name is derived from.
    ASSERT_TRUE(host.m_doc.OpenFile(document));
    host.Add(MakeAggregation(RECORD_MEASUREMENT, 1224, 5));
    host.Select({0});

    // The reference is to the view's own printer, so the settings checked here are the ones the
    // dialog below starts from.
    QPrinter& printer = host.View().PrepareDocumentPrinter();
    const QString pdf = host.m_box.Path("run 12.pdf");
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(QFileInfo(printer.outputFileName()).absoluteFilePath(), QFileInfo(pdf).absoluteFilePath());
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);

    bool bRanges = true, bToFile = false;
    // Called for each modal widget. It records the dialog's options, treats a visible page-range
    // group as ranges offered, and then accepts so the job prints.
    ModalAnswerer answer([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QPrintDialog*>(w)) {
            bRanges = dlg->testOption(QAbstractPrintDialog::PrintPageRange);
            bToFile = dlg->testOption(QAbstractPrintDialog::PrintToFile);
            if (QWidget* range = dlg->findChild<QWidget*>("gbPrintRange"))
                bRanges = bRanges || !range->isHidden();
            dlg->accept();
        }
    });
    host.View().OnFilePrint();
    // Exactly one dialog was shown, and it is the view's own print dialog class.
    EXPECT_EQ(answer.shown, QStringList{"zorv::CJobPrintDialog"});
    EXPECT_FALSE(bRanges);
    EXPECT_TRUE(bToFile);
    // Accepting printed the job into the PDF named after the document, and its text holds the
    // selected record.
    const PdfRead read = ReadPdf(ReadFile(pdf));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.Text().contains("ADP 5"));
}

// Prints 40 text-only records so the job spans several pages, then opens the preview and asks it
// to render twice. Every rendering must give the same full page count, which shows each request
// starts again from page one.
TEST(ViewOutput, PreviewRendersTheWholeJobFromPageOneOnEveryRequest)
{
    OutputHost host(40);
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i)
        all[size_t(i)] = i;
    host.Select(all);
    PrintSettings s;
    s.m_strSubtitle = "&N &M";
    s.m_bPrintOnlyText = 1;
    host.UsePrintSettings(s);
    // The pages the job has on the preview's printer.
    QPrinter& printer = host.View().PrepareDocumentPrinter();
    // Sending the prepared printer to a PDF file lets the job print here without a device;
    // pages.pdf is read back at the end.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(host.m_box.Path("pages.pdf"));
    // This count is the reference that the preview's page counts must equal.
    const int nPages = host.View().PrintOn(printer);
    ASSERT_GE(nPages, 2);

    std::vector<int> counts;
    int nRequests = 0;
    // Answers only the preview dialog, reaching its preview widget to count pages and to ask for
    // renderings directly.
    ModalAnswerer answer([&](QWidget* w) {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(w);
        auto* preview = dlg ? dlg->findChild<QPrintPreviewWidget*>() : nullptr;
        if (!preview)
            return;
        // Counting starts only once connected, so the preview's own rendering on opening is not
        // included and the two updates below give exactly 2.
        QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, [&] { ++nRequests; });
        // Page counts before and after two updates are kept; both must equal the printed count.
        counts.push_back(preview->pageCount());
        preview->updatePreview();
        preview->updatePreview();
        counts.push_back(preview->pageCount());
        SaveForReview(dlg->grab().toImage(), "print_preview");
    });
    host.View().OnFilePrintPreview();
    EXPECT_EQ(answer.shown, QStringList{"QPrintPreviewDialog"});
    // Had a rendering continued from where the last one stopped, the second count would be smaller
    // than the first.
    EXPECT_EQ(counts, (std::vector<int>{nPages, nPages}));
    EXPECT_EQ(nRequests, 2);
    // What the preview showed is printed once per job.
    const QString text = ReadPdf(ReadFile(host.m_box.Path("pages.pdf"))).Text();
    // The word boundary keeps "ADP 39" from matching a longer number; the last record must occur
    // once in the file.
    EXPECT_EQ(text.count(QRegularExpression("ADP 39\\b")), 1);
}

// The pixels of a picture in a curve's own colour, at full strength.
int FullColourPixels(const QImage& image, const QColor& colour)
{
    // Counts pixels whose red, green and blue each lie within 63 of the colour. A faint hairline
    // blends toward the white page and fails this test, so a low count means faint curves.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 64 && std::abs(p.green() - colour.green()) < 64 &&
                std::abs(p.blue() - colour.blue()) < 64)
                ++n;
        }
    return n;
}

// At the thinnest line the curves print one printer dot wide, and show in a
// PDF viewer and in the preview one screen pixel wide in their full colour,
// like the grid, not as faint hairlines; a thicker line keeps its width.
TEST(ViewOutput, CurvesAtTheThinnestLineShowInFullColourInThePdfAndThePreview)
{
    // Blue and red; the dark green between them is too near black to tell.
    const QColor first = CurveColor(1), third = CurveColor(3);
    // Runs in both text languages, since the page's texts differ between them.
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        const QString lang = bRussian ? "ru" : "en";
        OutputHost host(3);
        host.Select({0, 1, 2});
        PrintSettings s;
        s.m_nColorMode = COLOR_COLORED;
        s.m_nGraphMode = GRAPH_BOTH;
        s.m_strSubtitle = "&N";
        // Thickness 0 is the thinnest line; 10 and 100 check that thicker lines also show in full
        // colour.
        for (const int nThickness : {0, 10, 100}) {
            SCOPED_TRACE(lang.toStdString() + " thickness " + std::to_string(nThickness));
            s.m_nThickness = nThickness;
            host.UsePrintSettings(s);
            // A screen's 96 dots an inch, and a page about as wide as a window.
            const QByteArray pdf = PrintToPdf(host.View());
            for (const int nDpi : {96, 72}) {
                const std::vector<QImage> pages = RenderPdf(pdf, nDpi);
                ASSERT_EQ(pages.size(), 1u);
                // Two graphs of each curve, some hundred pixels long each; a
                // faint trace has next to none.
                EXPECT_GT(FullColourPixels(pages[0], first), 200) << nDpi;
                EXPECT_GT(FullColourPixels(pages[0], third), 200) << nDpi;
                SaveForReview(pages[0], QString("print_curves_%1_%2_%3dpi").arg(lang).arg(nThickness).arg(nDpi));
            }
        }
        // The preview is checked at the thinnest line only.
        s.m_nThickness = 0;
        host.UsePrintSettings(s);
        ModalAnswerer answer([&](QWidget* w) {
            auto* dlg = qobject_cast<QPrintPreviewDialog*>(w);
            auto* preview = dlg ? dlg->findChild<QPrintPreviewWidget*>() : nullptr;
            if (!preview)
                return;
            // A fixed dialog size makes the fit-to-width zoom repeatable; the same page is then
            // grabbed at 100 % zoom.
            dlg->resize(900, 1000);
            preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
            QImage fit = dlg->grab().toImage();
            preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
            preview->setZoomFactor(1.0);
            QImage full = dlg->grab().toImage();
            // Both zooms must show more than 200 full-colour pixels of each curve.
            EXPECT_GT(FullColourPixels(fit, first), 200);
            EXPECT_GT(FullColourPixels(fit, third), 200);
            EXPECT_GT(FullColourPixels(full, first), 200);
            EXPECT_GT(FullColourPixels(full, third), 200);
            SaveForReview(fit, "print_preview_width_" + lang);
            SaveForReview(full, "print_preview_100_" + lang);
        });
        host.View().OnFilePrintPreview();
        EXPECT_EQ(answer.shown, QStringList{"QPrintPreviewDialog"});
    }
    SetTextLanguageRussian(false);
}

// The curve pictures of long records on vector devices against every vertex
// drawn: much smaller files, the same picture.
TEST(ViewOutput, LongRecordsPrintAndExportAsMergedColumnsThatLookTheSame)
{
    // Two long records are printed at 1200 dpi and exported as clipboard SVG, once with merged
    // columns and once with every vertex drawn, and the results are compared.
    OutputHost host;
    for (int k = 0; k < 2; ++k)
        host.Add(MakeAggregation(RECORD_MEASUREMENT, 86400, k));
    host.Select({0, 1});
    PrintSettings s;
    s.m_nGraphMode = GRAPH_BOTH;
    s.m_nThickness = 100;
    host.UsePrintSettings(s);
    CSignalWnd* w = host.View().GetSignalWnd();

    std::map<bool, QByteArray> pdf, svg;
    for (const bool bLiteral : {false, true}) {
        // With literal drawing the curve window draws every vertex; without it, it merges them per
        // column. Both the PDF and the SVG are made in each mode.
        w->SetLiteralDrawing(bLiteral);
        pdf[bLiteral] = PrintToPdf(host.View(), 1200);
        ExportOptions o;
        o.nThickness = 100;
        // The clipboard picture is built from the view's graph source at thickness 100, and the
        // unique_ptr takes ownership of the returned mime data.
        std::unique_ptr<QMimeData> data(MakeClipboardPicture(host.View().MakeGraphSource(), o));
        ASSERT_TRUE(data);
        svg[bLiteral] = data->data(kSvgMimeType);
    }
    // Restores merged drawing so that later prints on this view are not literal.
    w->SetLiteralDrawing(false);
    // At most six vertices in a column of 1/600 inch, as the curve window merges them.
    const int nMerged = PdfLineVertices(pdf[false]);
    EXPECT_GT(nMerged, 0);
    // Merging must leave fewer than a third of the vertices that literal drawing produces.
    EXPECT_LT(nMerged * 3, PdfLineVertices(pdf[true]));
    // The bound works out to about 53,858 vertices.
    EXPECT_LT(nMerged, 4 * 6 * 600 * 190 / 2 / 25.4);
    // The merged SVG must be under a tenth of the literal one's size.
    EXPECT_LT(svg[false].size() * 10, svg[true].size());

    // Counts pixels whose grey levels differ by more than 96 of 255, so small antialiasing
    // differences along the lines do not count.
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
        return n;
    };
    const std::vector<QImage> merged = RenderPdf(pdf[false], 150), literal = RenderPdf(pdf[true], 150);
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_EQ(literal.size(), 1u);
    // At 150 dpi an A4 page has roughly 2.2 million pixels, so at most about 1,100 may differ
    // strongly.
    EXPECT_LT(differing(merged[0], literal[0]), merged[0].width() * merged[0].height() / 2000);
    SaveForReview(merged[0], "print_long_records");

    std::map<bool, QImage> pictures;
    for (const bool bLiteral : {false, true}) {
        // Each SVG is drawn onto the same 900 × 900 white canvas so the two can be compared pixel
        // by pixel; the limit below is 405 pixels.
        QImage image(900, 900, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QSvgRenderer(svg[bLiteral]).render(&p);
        pictures[bLiteral] = image;
    }
    EXPECT_LT(differing(pictures[false], pictures[true]), 900 * 900 / 2000);
    SaveForReview(pictures[false], "clipboard_long_records");
}

// Printing takes the curves, ranges and maxima the curve window keeps when
// it shows the same records with the same switches: the pages are those
// printed with everything computed afresh. The report's values at a norm
// time come from the kept curves too and are the computed ones.
TEST(ViewOutput, PrintAndReportFromTheKeptCurvesAreTheFreshOnes)
{
    // Three records of different lengths are printed with both graphs and their maxima, in three
    // cases of smoothing and calibration.
    OutputHost host;
    for (int k = 0; k < 3; ++k)
        host.Add(MakeAggregation(RECORD_MEASUREMENT, 20000 + 3000 * k, k));
    host.Select({0, 1, 2});
    PrintSettings s;
    s.m_nGraphMode = GRAPH_BOTH;
    s.m_strSubtitle = QStringLiteral("&N &M");
    host.UsePrintSettings(s);
    CZorvView& v = host.View();
    CSignalWnd* w = v.GetSignalWnd();

    struct Case {
        const char* name;
        bool bSmoothing, bUncalibrated;
    };
    // Each case sets the view's smoothing and calibration switches and drops the kept curves, so
    // the window computes them for the new switches.
    for (const Case& c : {Case{"smoothed", true, false}, Case{"filter off", false, false},
                          Case{"uncalibrated", true, true}}) {
        v.m_bSmoothing = c.bSmoothing;
        v.m_bUncalibrated = c.bUncalibrated;
        v.InvalidateCurves();
        host.Curves(); // shown: the window keeps what it computed
        // Printing smooths as the window does unless its filter is off.
        auto series = [&] {
            std::vector<const CRecordCurveCache::Series*> kept;
            for (int i = 0; i < 3; ++i)
                kept.push_back(v.GetCurveCache().HasEntry(i)
                                   ? v.GetCurveCache().GetSeries(i, *host.List().GetAt(i), 4, false, true)
                                   : nullptr);
            return kept;
        };
        const auto shown = series();
        const QByteArray kept = PrintToPdf(v, 600);
        // With smoothing on, printing must reuse the very series the window computed; with the
        // filter off this is not checked.
        if (c.bSmoothing)
            EXPECT_EQ(series(), shown) << c.name;
        // Dropping the kept curves makes the next print compute everything afresh, which serves as
        // the reference for the print from kept curves.
        v.InvalidateCurves();
        const QByteArray fresh = PrintToPdf(v, 600);
        // A third print draws every vertex; its text must still match, though its vertex count is
        // not compared.
        w->SetLiteralDrawing(true);
        const QByteArray literal = PrintToPdf(v, 600);
        w->SetLiteralDrawing(false);
        // The kept-curve print must give the same text on the same pages, the same number of drawn
        // vertices, and the same pixels at 100 dpi.
        EXPECT_EQ(ReadPdf(kept).pages, ReadPdf(fresh).pages) << c.name;
        EXPECT_EQ(ReadPdf(kept).pages, ReadPdf(literal).pages) << c.name;
        EXPECT_EQ(PdfLineVertices(kept), PdfLineVertices(fresh)) << c.name;
        const std::vector<QImage> a = RenderPdf(kept, 100), b = RenderPdf(fresh, 100);
        ASSERT_EQ(a.size(), 1u) << c.name;
        EXPECT_TRUE(a == b) << c.name;
    }

    // The report source gives a record's light and radius values at a point and says whether the
    // point lies inside.
    const ReportSource report = v.MakeReportSource();
    // A record outside the list, which the window never showed, must still get the freshly
    // computed values.
    const CListDataItem outside = MakeAggregation(RECORD_MEASUREMENT, 5000, 9);
    const CListDataItem* records[] = {host.List().GetAt(1), host.List().GetAt(2), &outside};
    for (const CListDataItem* r : records)
        for (int nPoint : {0, 240, 4000, 4975, 4976, 30000}) {
            CurveParams fresh;
            // nGivenIndex asks CalcCurveParameters for the light and radius values at that point.
            fresh.nGivenIndex = nPoint;
            std::vector<double> light(size_t(r->m_nPoints)), radius(light.size());
            // A point counts as inside when it lies below the evaluation range's length and the
            // parameters compute. The && skips the computation for points past the end.
            const bool bInside = nPoint < EvaluationRange(*r, false).nLength &&
                                 CalcCurveParameters(*r, 4, false, true, true, v.m_nSlopeHalfInterval, light.data(),
                                                     radius.data(), &fresh);
            // -1 marks values the report left unset; they are read only when it answers true.
            double dLight = -1, dRadius = -1;
            EXPECT_EQ(report.value(*r, nPoint, dLight, dRadius), bInside) << nPoint;
            if (bInside) {
                // The values are compared exactly, so the report must produce the same numbers as
                // the fresh computation.
                EXPECT_EQ(dLight, fresh.dLightValue) << nPoint;
                EXPECT_EQ(dRadius, fresh.dRadiusValue) << nPoint;
            }
        }
}

// Print settings follow the instrument's profile once its serial is set, but only after the view
// reloads them.
TEST(ViewOutput, PrintSettingsAreTheInstrumentsOnceItIsKnown)
{
    OutputHost host(1);
    // Setting the serial makes the profile writes and reads below apply to instrument 1047.
    g_settings.SetDeviceSerial(1047);
    g_settings.WriteDeviceProfileInt("Print", "Left Margin", 35);
    // The view read its print settings when it was created, before the serial was set, so it still
    // has a margin of 10.
    EXPECT_EQ(host.View().m_dlgPrint.Settings().m_nLeftMargin, 10); // read before the instrument was known
    host.View().ReloadSlopeSettings(); // as the supervision does once it has taken up the instrument
    EXPECT_EQ(host.View().m_dlgPrint.Settings().m_nLeftMargin, 35);
    // Serial 0 returns the settings to no instrument, so later tests are unaffected.
    g_settings.SetDeviceSerial(0);
}

// A frame that keeps the view's commands.
class CommandFrame : public IViewFrame {
public:
    // Only command handlers are kept. The menu bar, status panes and menu items are null, and busy
    // state and update handlers are ignored.
    QMenuBar* GetFrameMenuBar() override { return nullptr; }
    IStatusPanes* GetStatusPanes() override { return nullptr; }
    void SetBusy(bool) override {}
    // A second handler for the same id replaces the first.
    void SetCommandHandler(int id, std::function<void()> h) override { commands[id] = std::move(h); }
    void SetUpdateHandler(int, std::function<void(QAction*)>) override {}
    QAction* FindMenuItem(int) const override { return nullptr; }
    // Handlers by command id, which the test runs directly.
    std::map<int, std::function<void()>> commands;
};

// Installs the frame so the view registers its commands, then runs each command and checks which
// modal dialogs open and in what order.
TEST(ViewOutput, CommandsOpenTheirDialogsInOrder)
{
    OutputHost host(2);
    host.Select({0});
    CommandFrame frame;
    // SetFrame is where the view hands its command handlers to the frame; without it the map stays
    // empty.
    host.View().SetFrame(&frame);
    // Printing the records first shows the print properties and then the print dialog; every other
    // command opens a single dialog.
    const struct {
        int nId;
        QStringList dialogs;
    } commands[] = {
        {ID_PRINT_PROPERTIES, {"zorv::CPrintPropertiesDlg"}},
        {ID_FILE_PRINT_RECORDS, {"zorv::CPrintPropertiesDlg", "zorv::CJobPrintDialog"}},
        {ID_FILE_PRINT, {"zorv::CJobPrintDialog"}},
        {ID_FILE_PRINT_PREVIEW, {"QPrintPreviewDialog"}},
        {ID_EXPORT_GRAPHICS, {"zorv::CExportGraphicsDlg"}},
        {ID_DOSE_REPORT, {"zorv::CDoseReportDlg"}},
        {ID_DEBUG_LED, {"zorv::CDebugDlg"}},
    };
    for (const auto& c : commands) {
        // Each command must have been registered before it can be run.
        ASSERT_TRUE(frame.commands.count(c.nId)) << c.nId;
        // The answerer only saves a picture of each dialog, named after its class without the
        // namespace.
        ModalAnswerer answer([](QWidget* w) {
            SaveForReview(w->grab().toImage(),
                          QString("dialog_%1").arg(QString(w->metaObject()->className()).remove("zorv::")));
        });
        frame.commands[c.nId]();
        EXPECT_EQ(answer.shown, c.dialogs) << c.nId;
    }
    // The curve window as a BMP file: its size, from the file dialog.
    ASSERT_TRUE(frame.commands.count(ID_EXPORT_GRAPH_BMP));
    // The file dialog is answered with this path, so the command writes the window's picture
    // there.
    host.m_files.answers = {host.m_box.Path("window.bmp")};
    frame.commands[ID_EXPORT_GRAPH_BMP]();
    const QImage bmp(host.m_box.Path("window.bmp"));
    // The BMP must be exactly the size of the curve window.
    EXPECT_EQ(bmp.size(), host.View().GetSignalWnd()->size());
}

} // namespace
} // namespace zorv
