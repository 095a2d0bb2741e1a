/*
 * Converts a QImage to 8-bit RGB and streams it through libpng into any writable QIODevice.
 * SavePngFile wraps this in a QSaveFile, so the destination is replaced only when the whole write
 * succeeds. libpng hands each chunk to WriteData; a short device write sets a flag and raises
 * png_error, which longjmps back to the setjmp in WriteRows.
 */
#include "output/pngwriter.h"

#include <QIODevice>
#include <QImage>
#include <QSaveFile>

#include <png.h>

#include <csetjmp>

namespace zorv {
namespace {

struct WriteState {
    QIODevice* pDevice;
    bool bFailed = false;
};

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    // Any write shorter than the chunk counts as a failure.
    if (state->pDevice->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length))
        != static_cast<qint64>(length)) {
        state->bFailed = true;
        png_error(png, "write failed");
    }
}

// Nothing is flushed here; the device keeps its own buffering.
void FlushData(png_structp) {}

// libpng reports through longjmp; nothing here may need a destructor between
// setjmp and the end of the write.
bool WriteRows(png_structp png, png_infop info, const QImage& rgb)
{
    // Control returns here with a nonzero value after png_error is raised by any libpng call
    // below, WriteData included.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // RGB888 rows are packed R, G, B, the layout that 8-bit PNG_COLOR_TYPE_RGB expects; only width
    // x 3 bytes of each row are read.
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.constScanLine(y)));
    png_write_end(png, info);
    return true;
}

void IgnoreWarning(png_structp, png_const_charp) {}

} // namespace

bool WritePng(const QImage& image, QIODevice* pDevice)
{
    if (image.isNull() || !pDevice || !pDevice->isWritable())
        return false;
    // Every source format, including those with alpha, is flattened to RGB888, and alpha is
    // dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return false;

    // Warnings are ignored. Errors keep libpng's default handler, which longjmps to png_jmpbuf.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    WriteState state{pDevice};
    png_set_write_fn(png, &state, WriteData, FlushData);
    const bool bWritten = WriteRows(png, info, rgb);
    png_destroy_write_struct(&png, &info);
    // Both results are checked, so a device failure is reported even if WriteRows returned
    // normally.
    return bWritten && !state.bFailed;
}

bool SavePngFile(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!WritePng(image, &file)) {
        // Discards the temporary file; commit() would otherwise replace the target.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace zorv
