/*
 * Builds QFonts either from a point size at a device's vertical DPI or from the character cell
 * height they must fit in, measured with QFontMetrics on the target device. Without a device, the
 * default metrics and 96 DPI are used. A weight of zero or less becomes 400, and weights above
 * 1000 are capped at 1000.
 */
#include "output/printfont.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cstdlib>

namespace zorv {
namespace {

QFont BaseFont(const QString& face, int nWeight, bool bItalic)
{
    QFont font(face);
    font.setWeight(static_cast<QFont::Weight>(nWeight <= 0 ? 400 : std::min(nWeight, 1000)));
    font.setItalic(bItalic);
    return font;
}

int CellHeight(const QFont& font, const QPaintDevice* pDevice)
{
    return pDevice ? QFontMetrics(font, pDevice).height() : QFontMetrics(font).height();
}

} // namespace

int PointsToPixels(int nPoints, int nDotsPerInch)
{
    // Rounds half away from zero; long long keeps the product from overflowing. Example: 11 pt at
    // 96 DPI gives (1056 + 36) / 72 = 15, and −10 pt gives −13.
    const long long product = static_cast<long long>(nPoints) * nDotsPerInch;
    const long long half = product >= 0 ? 36 : -36;
    return static_cast<int>((product + half) / 72);
}

QFont FontByPoints(const QString& face, int nPoints, int nWeight, bool bItalic, const QPaintDevice* pDevice)
{
    QFont font = BaseFont(face, nWeight, bItalic);
    const int dpi = pDevice ? pDevice->logicalDpiY() : 96;
    // A negative size gives the same font as its positive, and zero gives 1 pixel.
    font.setPixelSize(std::max(1, std::abs(PointsToPixels(nPoints, dpi))));
    return font;
}

QFont FontByCellHeight(const QString& face, int nCellHeight, int nWeight, bool bItalic,
                       const QPaintDevice* pDevice)
{
    QFont font = BaseFont(face, nWeight, bItalic);
    // The line grows with the pixel size, so the largest fitting size is found by halving.
    int lo = 1;
    int hi = std::max(1, nCellHeight);
    while (lo < hi) {
        // The upper midpoint makes each step shrink the range (lo 1, hi 2 tries 2). If even 1
        // pixel is too tall, lo stays at 1.
        const int mid = lo + (hi - lo + 1) / 2;
        font.setPixelSize(mid);
        if (CellHeight(font, pDevice) <= nCellHeight)
            lo = mid;
        else
            hi = mid - 1;
    }
    font.setPixelSize(lo);
    return font;
}

int LineHeight(const QFont& font, const QPaintDevice* pDevice)
{
    const QFontMetrics fm = pDevice ? QFontMetrics(font, pDevice) : QFontMetrics(font);
    // Unlike CellHeight, the line height adds the font's leading.
    return fm.height() + fm.leading();
}

} // namespace zorv
