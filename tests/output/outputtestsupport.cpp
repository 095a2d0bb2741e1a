/*
 * Holds the helpers the output tests share. Written PNG files are decoded with libpng's simplified
 * API into packed 8-bit RGB, and PDF files are read with poppler, as text per page, as rendered
 * pictures, or as a count of line-to operators in their compressed content streams. Save dialogs
 * are answered from a queue and every request is recorded. A view host is filled with sample
 * records. Modal dialogs are caught by a polling timer, handed to a callback and then cancelled.
 */
#include "tests/output/outputtestsupport.h"

#include "records/settingsstore.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <png.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>

namespace zorv::test {

// The width, height, alpha and linear flags come from the header read first. Only after that is
// the output format forced to PNG_FORMAT_RGB, so rgb always holds 8-bit RGB. A gray file is
// reported as RGB because only the alpha flag is checked. If the header can't be read, ok stays
// false and every field stays zero.
PngRead ReadPng(const QByteArray& bytes)
{
    PngRead r;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), static_cast<size_t>(bytes.size())))
        return r;
    // The file's own header, before any conversion.
    r.width = static_cast<int>(image.width);
    r.height = static_cast<int>(image.height);
    r.colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    r.bitDepth = (image.format & PNG_FORMAT_FLAG_LINEAR) ? 16 : 8;
    image.format = PNG_FORMAT_RGB;
    // With the format set to PNG_FORMAT_RGB, this is width × height × 3 bytes.
    r.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. The null background is allowed because the RGB
    // output has no alpha to compose against.
    r.ok = png_image_finish_read(&image, nullptr, r.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return r;
}

// An unreadable file and an empty file both give an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each page is followed by a newline, the last one included.
QString PdfRead::Text() const
{
    QString all;
    for (const QString& page : pages)
        all += page + QLatin1Char('\n');
    return all;
}

namespace {

// Wraps the raw pointer from poppler so each caller owns the document. A load failure gives null.
std::unique_ptr<poppler::document> LoadPdf(const QByteArray& bytes)
{
    return std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.constData(), static_cast<int>(bytes.size())));
}

} // namespace

// If any page can't be created, the function returns with ok false, but the pages read before it
// stay in r.pages.
PdfRead ReadPdf(const QByteArray& bytes)
{
    PdfRead r;
    const auto doc = LoadPdf(bytes);
    if (!doc)
        return r;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            return r;
        const poppler::byte_array utf8 = page->text().to_utf8();
        r.pages.push_back(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    r.ok = true;
    return r;
}

std::vector<QImage> RenderPdf(const QByteArray& bytes, double dpi)
{
    std::vector<QImage> images;
    const auto doc = LoadPdf(bytes);
    if (!doc)
        return images;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const poppler::image img = renderer.render_page(page.get(), dpi, dpi);
        // The QImage only wraps poppler's buffer. convertToFormat makes the separate copy that is
        // pushed, so nothing points into img once it goes out of scope.
        images.push_back(QImage(reinterpret_cast<const uchar*>(img.const_data()), img.width(), img.height(),
                                img.bytes_per_row(), QImage::Format_ARGB32)
                             .convertToFormat(QImage::Format_RGB32));
    }
    return images;
}

int PdfLineVertices(const QByteArray& bytes)
{
    int n = 0;
    // A search for "stream" also hits the tail of "endstream". The check on the three bytes before
    // the hit skips those.
    for (qsizetype at = bytes.indexOf("stream"); at >= 0; at = bytes.indexOf("stream", at + 1)) {
        const qsizetype begin = bytes.indexOf('\n', at) + 1;
        const qsizetype end = bytes.indexOf("endstream", begin);
        if (begin <= 0 || end < 0 || bytes.mid(at - 3, 3) == "end")
            continue;
        // The stream's dictionary is taken to lie between the nearest "obj" before the keyword and
        // the keyword itself, and only streams whose dictionary names /FlateDecode are unpacked.
        const qsizetype dict = bytes.lastIndexOf("obj", at);
        if (dict < 0 || !bytes.mid(dict, at - dict).contains("/FlateDecode"))
            continue;
        // A flate stream is a zlib stream; qUncompress wants its length first.
        QByteArray packed(4, '\0');
        // The length prefix is big-endian, so setting byte 1 to 0x10 gives 0x00100000 = 1,048,576.
        packed[1] = char(0x10); // 1 MB to begin with; it grows as needed
        const QByteArray content = qUncompress(packed + bytes.mid(begin, end - begin));
        n += int(content.count(" l\n"));
        // Moving to the stream's end keeps the compressed bytes from being searched for "stream"
        // again.
        at = end;
    }
    return n;
}

// The request is recorded before anything else, so calls made after the answers run out still show
// up in requests.
bool ScriptedFileDialogs::GetSaveFileName(const FileDialogRequest& request, QString& path)
{
    requests.push_back(request);
    if (answers.empty())
        return false;
    path = answers.front();
    answers.pop_front();
    // An empty queued path stands for Cancel and returns false like an empty queue does.
    return !path.isEmpty();
}

OutputHost::OutputHost(int nRecords, int nPoints)
{
    // Record k gets index k, so the sample records differ from one another.
    for (int k = 0; k < nRecords; ++k)
        Add(MakeAggregation(RECORD_MEASUREMENT, nPoints, k));
}

void OutputHost::UsePrintSettings(const PrintSettings& settings)
{
    // The settings are stored through the same CSettingsStore::Save call the dialog uses, and the
    // view's print dialog then reloads them so it prints with them.
    settings.Save(g_settings, true);
    m_view->m_dlgPrint.ReloadSettings();
}

struct ModalAnswerer::Watch {
    QTimer timer;
    QPointer<QWidget> last;
};

ModalAnswerer::ModalAnswerer(std::function<void(QWidget*)> answer)
    : m_pWatch(new Watch)
{
    // The timer checks every 10 ms. It only fires while an event loop runs, which a modal dialog's
    // own loop provides.
    m_pWatch->timer.setInterval(10);
    QObject::connect(&m_pWatch->timer, &QTimer::timeout, [this, answer] {
        QWidget* w = QApplication::activeModalWidget();
        // last is a QPointer, so it becomes null when the dialog it tracked is destroyed. The same
        // widget is never answered twice while it stays open.
        if (!w || w == m_pWatch->last)
            return;
        m_pWatch->last = w;
        shown << QString::fromLatin1(w->metaObject()->className());
        if (answer)
            answer(w);
        // The dialog is rejected only if the answer function left it open.
        if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible())
            dlg->reject();
    });
    m_pWatch->timer.start();
}

// Deleting Watch destroys the timer, so no callback can run on a dead answerer.
ModalAnswerer::~ModalAnswerer() { delete m_pWatch; }

} // namespace zorv::test
