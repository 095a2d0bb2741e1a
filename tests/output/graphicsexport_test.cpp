// Graphics export: the drawing values, the PNG name rule and file, the
// clipboard's SVG and bitmap, and the curve window as a BMP file.
#include "output/bmpwriter.h"
#include "output/exportgraphicsdlg.h"
#include "output/graphicsexport.h"
#include "res/texts.h"
#include "tests/output/outputtestsupport.h"
#include "view/signalwnd.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>

#include <png.h>

namespace zorv {
namespace {

using namespace test;

// In the table, pen width 9 at slider 30, 15 at 50 and 29 at 99 all fit slider * 30 / 100 with the
// fraction dropped (99 gives 29.7, so 29). Font height stops at 90 from slider 99 upward.
TEST(GraphicsExport, PenFontAndBoxFollowTheSliders)
{
    const struct {
        int slider, pen, font;
    } values[] = {{0, 0, 45}, {30, 9, 60}, {50, 15, 69}, {99, 29, 90}, {100, 30, 90}};
    for (const auto& v : values) {
        EXPECT_EQ(ExportPenWidth(v.slider), v.pen) << v.slider;
        EXPECT_EQ(ExportFontHeight(v.slider), v.font) << v.slider;
    }
    QImage device(10, 10, QImage::Format_RGB32);
    const QFont font = ExportFont(100, &device);
    EXPECT_EQ(font.weight(), QFont::Bold);
    // The requested height is a ceiling. The metrics measured on the same image may come out
    // smaller but never larger.
    EXPECT_LE(QFontMetrics(font, &device).height(), 90);
    // The file's box reaches the picture's bottom, the clipboard's stops 10 units short.
    EXPECT_EQ(ExportBox(900, 900, 10, 10, 10, 10), QRect(10, 10, 890, 890));
    // Only the fifth argument changes, from 10 to 20, and only the height shrinks by that much:
    // 890 becomes 880.
    EXPECT_EQ(ExportBox(900, 900, 10, 10, 20, 10), QRect(10, 10, 890, 880));
}

// Only the file name's last dot starts an extension. "a.b.jpg" keeps "a.b", and the dot in the
// folder "dir.x" is left alone, so a suffix-less name just gets ".png".
TEST(GraphicsExport, FileTakesTheChosenFolderAndTitleWithPng)
{
    const struct {
        const char *chosen, *saved;
    } names[] = {{"/data/graph.png", "/data/graph.png"},
                 {"/data/graph.bmp", "/data/graph.png"},
                 {"/data/a.b.jpg", "/data/a.b.png"},
                 {"/data/graph", "/data/graph.png"},
                 {"/data/dir.x/graph", "/data/dir.x/graph.png"}};
    for (const auto& n : names)
        EXPECT_EQ(ExportPngPath(n.chosen), n.saved) << n.chosen;
}

// QRect's right() and bottom() are inclusive, so the loops use <=. An empty rect has bottom()
// below top(), so it counts as all white.
bool AllWhite(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(GraphicsExport, FileSavesTheNewestPictureAsRgbPngAndAsksBeforeReplacingAnother)
{
    OutputHost host(2);
    CExportGraphicsDlg dlg(host.View().MakeGraphSource());
    // Before the list had a selection, and with none, the picture is white.
    host.m_files.answers = {host.m_box.Path("white.png")};
    dlg.OnSaveToFile();
    EXPECT_TRUE(AllWhite(dlg.m_image, dlg.m_image.rect()));

    host.Select({0, 1});
    dlg.m_nGraph = 1;
    dlg.m_nThickness = 100;
    dlg.m_nFontSize = 100;
    // The members are changed directly, so DoDataExchange(false) is called to bring the dialog in
    // line with them before saving.
    dlg.DoDataExchange(false);
    // The chosen ".bmp" name is saved as graph.png, which is the file read back further down.
    host.m_files.answers = {host.m_box.Path("graph.bmp")};
    dlg.OnSaveToFile();
    const FileDialogRequest& request = host.m_files.requests.back();
    EXPECT_EQ(request.defaultExt, "png");
    EXPECT_EQ(request.filter, "(*.png)|*.png|All files (*.*)|*.*||");
    EXPECT_TRUE(request.bConfirmOverwrite);
    // The white strips on the top and left edges are the 10-unit offsets of the box, as in
    // ExportBox(900, 900, 10, 10, ...) above.
    const QImage radius = dlg.m_image;
    ASSERT_EQ(radius.size(), QSize(900, 900));
    EXPECT_TRUE(AllWhite(radius, QRect(0, 0, 900, 10)));
    EXPECT_TRUE(AllWhite(radius, QRect(0, 0, 10, 900)));
    EXPECT_FALSE(AllWhite(radius, QRect(10, 10, 890, 890)));
    SaveForReview(radius, "export_file_radius");

    const PngRead png = ReadPng(ReadFile(host.m_box.Path("graph.png")));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 900);
    EXPECT_EQ(png.height, 900);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    // Every 7th row and every 5th column is sampled, which gives 129 × 180 points rather than all
    // 810,000.
    for (int y = 0; y < 900; y += 7)
        for (int x = 0; x < 900; x += 5) {
            // Packed RGB uses 3 bytes per pixel and has no row padding. Pixel (5, 7), for example,
            // starts at (7 * 900 + 5) * 3 = 18915.
            const uint8_t* p = &png.rgb[size_t(y * 900 + x) * 3];
            ASSERT_EQ(qRgb(p[0], p[1], p[2]), radius.pixel(x, y)) << x << "," << y;
        }

    // graph.png is not what the dialog asked about: No keeps it, Yes replaces it.
    dlg.m_nGraph = 0;
    dlg.DoDataExchange(false);
    const QByteArray before = ReadFile(host.m_box.Path("graph.png"));
    host.m_box.m_prompt.Answer(IDNO);
    host.m_files.answers = {host.m_box.Path("graph.bmp")};
    dlg.OnSaveToFile();
    // Message 22301 is the replace question, raised because graph.bmp maps to graph.png, a name
    // the dialog itself never asked about.
    EXPECT_EQ(host.m_box.m_prompt.ShownIds(), std::vector<int>{22301});
    EXPECT_EQ(ReadFile(host.m_box.Path("graph.png")), before);
    host.m_box.m_prompt.Answer(IDYES);
    host.m_files.answers = {host.m_box.Path("graph.jpg")};
    dlg.OnSaveToFile();
    EXPECT_NE(ReadFile(host.m_box.Path("graph.png")), before);
    EXPECT_NE(dlg.m_image, radius);
    // The name the dialog asked about is not asked about again.
    host.m_box.m_prompt.Clear();
    host.m_files.answers = {host.m_box.Path("graph.png")};
    dlg.OnSaveToFile();
    EXPECT_TRUE(host.m_box.m_prompt.ShownIds().empty());

    // A file that cannot be written is reported; Cancel writes nothing.
    host.m_files.answers = {host.m_box.Path("missing/graph.png"), QString()};
    dlg.OnSaveToFile();
    EXPECT_EQ(host.m_box.m_prompt.ShownIds(), std::vector<int>{22302});
    EXPECT_TRUE(host.m_box.m_prompt.Shown()[0].text.contains("graph.png"));
    dlg.OnSaveToFile();
    // The Cancel call adds no prompt, so the count stays at the one 22302 message.
    EXPECT_EQ(host.m_box.m_prompt.ShownIds().size(), 1u);
}

// Counts only pixels whose gray levels differ by more than half the range, such as black against
// white. Both images must be at least as large as a.
int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 128;
    return n;
}

TEST(GraphicsExport, ClipboardHoldsAThreeInchSvgAndTheSameGraphAsABitmap)
{
    // Both text languages run the same checks, and each gets a new host and dialog.
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        OutputHost host(3);
        host.Select({0, 1, 2});
        CExportGraphicsDlg dlg(host.View().MakeGraphSource());
        dlg.m_nColorMode = 1;
        dlg.m_nThickness = 30;
        dlg.m_nFontSize = 30;
        dlg.DoDataExchange(false);
        SaveForReview(dlg.grab().toImage(), QString("export_dialog_%1").arg(bRussian ? "ru" : "en"));
        dlg.OnCopyToClipboard();
        EXPECT_TRUE(host.m_box.m_prompt.Shown().empty());

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        ASSERT_TRUE(data->hasFormat(kSvgMimeType));
        ASSERT_TRUE(data->hasImage());
        const QByteArray svg = data->data(kSvgMimeType);
        EXPECT_TRUE(svg.contains("viewBox=\"0 0 900 900\""));
        // 3 inches is 76.2 mm (3 × 25.4). Either way of writing that width is accepted.
        EXPECT_TRUE(svg.contains("width=\"76.2mm\"") || svg.contains("width=\"3in\"")) << svg.left(400).data();
        const QImage bitmap = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(bitmap.size(), QSize(900, 900));
        // The clipboard's box stops 10 units above the picture's bottom.
        EXPECT_TRUE(AllWhite(bitmap, QRect(0, 892, 900, 8)));

        QImage rendered(900, 900, QImage::Format_RGB32);
        rendered.fill(Qt::white);
        QPainter p(&rendered);
        QSvgRenderer(svg).render(&p);
        p.end();
        // The SVG drawn on white may differ from the bitmap in fewer than 900 * 900 / 500 = 1620
        // pixels, which is 0.2%.
        EXPECT_LT(Differing(rendered, bitmap), 900 * 900 / 500);
        SaveForReview(rendered, QString("export_clipboard_svg_%1").arg(bRussian ? "ru" : "en"));
        SaveForReview(bitmap, QString("export_clipboard_bitmap_%1").arg(bRussian ? "ru" : "en"));
    }
    // Puts English back so later tests start from the same language.
    SetTextLanguageRussian(false);
}

TEST(GraphicsExport, CurveWindowGoesToABmpOfItsPixels)
{
    OutputHost host(2);
    host.Select({0, 1});
    CSignalWnd& window = *host.View().GetSignalWnd();
    const QString path = host.m_box.Path("window.bmp");
    host.m_files.answers = {path};
    ASSERT_TRUE(ExportWindowBmp(window));
    const FileDialogRequest& request = host.m_files.requests.back();
    EXPECT_EQ(request.defaultExt, "bmp");
    EXPECT_EQ(request.filter, "Graphic files (*.bmp)|*.bmp|All files (*.*)|*.*||");
    EXPECT_TRUE(request.bConfirmOverwrite);
    const QByteArray bytes = ReadFile(path);
    EXPECT_EQ(bytes, BmpFileBytes(window.grab().toImage()));
    // 54 bytes are a 14-byte file header plus a 40-byte info header. Byte 10 holds where the pixel
    // data starts.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(uint8_t(bytes[10]), 54); // no colour table
    EXPECT_EQ(QImage::fromData(bytes).size(), window.size());

    host.m_files.answers = {QString()};
    // ExportWindowBmp returns false both on Cancel and on a write failure. Only the failure raises
    // the 22302 message.
    EXPECT_FALSE(ExportWindowBmp(window));
    host.m_files.answers = {host.m_box.Path("missing/window.bmp")};
    EXPECT_FALSE(ExportWindowBmp(window));
    EXPECT_EQ(host.m_box.m_prompt.ShownIds(), std::vector<int>{22302});
}

} // namespace
} // namespace zorv
