// PNG and BMP writers and the fonts of the printed and exported pages.
#include "output/bmpwriter.h"
#include "output/pngwriter.h"
#include "output/printfont.h"
#include "tests/output/outputtestsupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include <png.h>

#include <cstring>
#include <vector>

namespace zorv {
namespace {

using test::PngRead;
using test::ReadPng;

// A 5 x 3 picture with a distinct colour in every pixel (odd width: BMP rows are padded).
QImage Pattern()
{
    QImage img(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(40 * x + 10, 80 * y + 5, 200 - 30 * x));
    return img;
}

TEST(PngWriter, WritesEightBitRgbRowsThatReadBackEqual)
{
    const QImage img = Pattern();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WritePng(img, &buffer));
    const QByteArray bytes = buffer.data();
    // IHDR: bit depth 8, colour type 2 (RGB), no interlace.
    ASSERT_GT(bytes.size(), 29);
    EXPECT_EQ(bytes.mid(12, 4), "IHDR");
    EXPECT_EQ(uint8_t(bytes[24]), 8);
    EXPECT_EQ(uint8_t(bytes[25]), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(uint8_t(bytes[28]), 0);

    const PngRead r = ReadPng(bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(r.colorType, PNG_COLOR_TYPE_RGB);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // ReadPng's rgb holds 3 packed bytes per pixel, row after row, with no padding; pixel
            // (4,2) starts at (2*5+4)*3 = 42.
            const uint8_t* p = &r.rgb[(y * 5 + x) * 3];
            // qRgb always sets alpha to 255, and Pattern also fills every pixel with qRgb, so
            // opaque pixels compare equal.
            EXPECT_EQ(qRgb(p[0], p[1], p[2]), img.pixel(x, y)) << x << "," << y;
        }
}

TEST(PngWriter, RefusesWhatCannotBeWrittenAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.png");
    // An empty picture is refused before any file is made at path, as the next line checks.
    EXPECT_FALSE(SavePngFile(QImage(), path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(SavePngFile(Pattern(), QString()));
    EXPECT_FALSE(SavePngFile(Pattern(), dir.filePath("missing/graph.png")));

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A buffer opened only for reading cannot take the PNG bytes, so WritePng reports failure.
    EXPECT_FALSE(WritePng(Pattern(), &readOnly));

    ASSERT_TRUE(SavePngFile(Pattern(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    EXPECT_TRUE(ReadPng(first).ok);
    // A failed save to a path that already holds a PNG must leave the earlier bytes unchanged,
    // which the reread below compares.
    EXPECT_FALSE(SavePngFile(QImage(), path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

// Reads four bytes at at as a little-endian value: the loop starts from the highest byte, so bytes
// 66 00 00 00 give 0x66 = 102.
uint32_t Le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

TEST(BmpWriter, HeaderAndBottomUpPaddedBgrRowsByteForByte)
{
    const QImage img = Pattern();
    const QByteArray b = BmpFileBytes(img);
    const int stride = 16; // 5 x 3 bytes, padded to 4
    // A 14-byte file header, a 40-byte info header and three 16-byte rows make 102 bytes.
    ASSERT_EQ(b.size(), 14 + 40 + stride * 3);

    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    // Each pair is {offset, value}: file size, pixel data offset, info header size, width, and a
    // positive height, which marks rows stored bottom up.
    const uint32_t fields[][2] = {{2, uint32_t(b.size())}, {10, 54}, {14, 40}, {18, 5}, {22, 3}};
    for (const auto& f : fields)
        for (int i = 0; i < 4; ++i)
            header[f[0] + i] = char((f[1] >> (8 * i)) & 0xFF);
    header[26] = 1;  // planes
    header[28] = 24; // bits per pixel
    EXPECT_EQ(b.left(54).toHex(), header.toHex()); // compression, image size, resolution, colours: 0

    for (int row = 0; row < 3; ++row) {
        const int y = 2 - row; // the first stored row is the picture's bottom line
        QByteArray expected;
        for (int x = 0; x < 5; ++x) {
            const QRgb c = img.pixel(x, y);
            expected.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        // Five pixels give 15 bytes, so one zero byte pads the row to 16.
        expected.append(QByteArray(1, '\0'));
        EXPECT_EQ(b.mid(54 + row * stride, stride).toHex(), expected.toHex()) << row;
    }
    // Reads the size field back with Le32, independently of the header built above.
    EXPECT_EQ(Le32(b, 2), uint32_t(b.size()));
}

TEST(BmpWriter, WritesTheFileAndRefusesAnEmptyPathOrPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("window.bmp");
    // An empty picture yields no bytes, so WriteBmpFile has nothing it can write.
    EXPECT_TRUE(BmpFileBytes(QImage()).isEmpty());
    EXPECT_FALSE(WriteBmpFile(Pattern(), QString()));
    EXPECT_FALSE(WriteBmpFile(QImage(), path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(WriteBmpFile(Pattern(), dir.filePath("missing/window.bmp")));

    ASSERT_TRUE(WriteBmpFile(Pattern(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes BmpFileBytes returns for the same picture.
    EXPECT_EQ(f.readAll(), BmpFileBytes(Pattern()));
}

TEST(PrintFont, PointsAtTheDeviceResolution)
{
    const struct {
        int points, dpi, pixels;
    } cases[] = {{10, 600, 83}, {10, 96, 13}, {12, 72, 12}, {7, 300, 29}, {-10, 600, -83}, {0, 600, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PointsToPixels(c.points, c.dpi), c.pixels) << c.points << "pt at " << c.dpi;

    QImage device(10, 10, QImage::Format_RGB32);
    // 600 dpi is about 23622 dots per metre, so this 10 pt font expects the same 83 pixels as the
    // first table case.
    device.setDotsPerMeterY(qRound(600 / 0.0254));
    const QFont font = FontByPoints("Arial", 10, 700, true, &device);
    EXPECT_EQ(font.pixelSize(), 83);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    // Weight 0 maps to QFont::Normal, while 700 above maps to Bold.
    EXPECT_EQ(FontByPoints("Arial", 10, 0, false, &device).weight(), QFont::Normal);
}

TEST(PrintFont, CellHeightGivesTheLargestFittingPixelSize)
{
    QImage device(10, 10, QImage::Format_RGB32);
    // For each cell, the chosen size must fit while one pixel more must overflow, so it is the
    // largest size that fits.
    for (int cell : {45, 60, 90}) {
        const QFont font = FontByCellHeight("Arial", cell, 700, false, &device);
        EXPECT_LE(QFontMetrics(font, &device).height(), cell) << cell;
        QFont bigger = font;
        bigger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(bigger, &device).height(), cell) << cell;
        EXPECT_EQ(font.weight(), QFont::Bold);
    }
    // A zero cell height still yields pixel size 1.
    EXPECT_EQ(FontByCellHeight("Arial", 0, 400, false, &device).pixelSize(), 1);

    const QFont font = FontByCellHeight("Arial", 60, 400, false, &device);
    const QFontMetrics fm(font, &device);
    // Line height counts the font's leading on top of its metrics height.
    EXPECT_EQ(LineHeight(font, &device), fm.height() + fm.leading());
}

} // namespace
} // namespace zorv
