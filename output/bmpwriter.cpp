/*
 * Builds a complete 24-bit BMP in memory from a picture converted to RGB888, then writes it
 * through QSaveFile, so an existing file is replaced only when the whole write commits.
 */
#include "output/bmpwriter.h"

#include <QImage>
#include <QSaveFile>

#include <cstdint>
#include <limits>

namespace zorv {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

void Put16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void Put32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray BmpFileBytes(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    // Rows are padded to whole 4-byte words: a width of 5 gives (120 + 31) & ~31 = 128 bits, so 16
    // bytes, one of them padding.
    const qint64 stride = ((24LL * w + 31) & ~31LL) / 8;
    const qint64 total = kFileHeaderSize + kInfoHeaderSize + stride * h;
    // The size must fit the header's 32-bit file size field.
    if (total > std::numeric_limits<int32_t>::max())
        return QByteArray();

    // Zero-filled, so reserved fields, compression, colour counts and row padding need no writes.
    QByteArray bytes(static_cast<qsizetype>(total), '\0');
    char* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<uint32_t>(total));
    Put32(p + 10, kFileHeaderSize + kInfoHeaderSize);
    char* info = p + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<uint32_t>(w));
    Put32(info + 8, static_cast<uint32_t>(h));
    Put16(info + 12, 1);  // planes
    Put16(info + 14, 24); // bits per pixel; compression and the rest stay 0

    char* rows = info + kInfoHeaderSize;
    for (int y = 0; y < h; ++y) {
        const uchar* src = rgb.constScanLine(h - 1 - y); // bottom-up
        char* dst = rows + stride * y;
        for (int x = 0; x < w; ++x) {
            // RGB888 keeps red, green and blue in that order; BMP stores them reversed.
            dst[3 * x] = static_cast<char>(src[3 * x + 2]); // blue, green, red
            dst[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
            dst[3 * x + 2] = static_cast<char>(src[3 * x]);
        }
    }
    return bytes;
}

bool WriteBmpFile(const QImage& image, const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray bytes = BmpFileBytes(image);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, leaving any earlier file as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace zorv
