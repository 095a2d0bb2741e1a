#include "output/metafiledc.h"

#include <QIODevice>
#include <QSvgGenerator>

#include <limits>

namespace zorv {

QRect MetafileFrame(int nWidthInches, int nHeightInches)
{
    return QRect(0, 0, nWidthInches * 2540, nHeightInches * 2540);
}

bool CreateMetafileDCWithRef(QSvgGenerator& metafile, QIODevice* pOutput, int nWidthInches,
                             int nHeightInches, int nUnitsPerInch)
{
    const int w = nWidthInches;
    const int h = nHeightInches;
    const int u = nUnitsPerInch;
    constexpr int kMax = std::numeric_limits<int>::max();
    if (!pOutput || w <= 0 || h <= 0 || u <= 0)
        return false;
    // The frame in 0.01 mm and the extent in units must both fit an int.
    if (w > kMax / 2540 || h > kMax / 2540 || w > kMax / u || h > kMax / u)
        return false;
    if (!pOutput->isOpen() && !pOutput->open(QIODevice::WriteOnly))
        return false;
    if (!pOutput->isWritable())
        return false;

    metafile.setOutputDevice(pOutput);
    metafile.setTitle(QStringLiteral("AppName"));
    metafile.setDescription(QStringLiteral("Image Description"));
    // u units per inch: the SVG then measures w x h inches, the frame.
    metafile.setResolution(u);
    metafile.setSize(QSize(w * u, h * u));
    metafile.setViewBox(QRect(0, 0, w * u, h * u));
    return true;
}

} // namespace zorv
