#pragma once
// Fonts made as the printed and exported pages need them: by points at the
// device's resolution, or by the height of the character cell in device pixels.
#include <QFont>
#include <QString>

class QPaintDevice;

namespace zorv {

// points x dots per inch / 72, rounded half away from zero.
int PointsToPixels(int nPoints, int nDotsPerInch);

// The character height is nPoints at the device's vertical resolution.
// Weight on the 1..1000 scale (400 normal, 700 bold; 0 or less is normal).
QFont FontByPoints(const QString& face, int nPoints, int nWeight, bool bItalic, const QPaintDevice* pDevice);

// The largest pixel size whose line (ascent plus descent) on the device fits
// nCellHeight pixels; pixel size 1 when none fits.
QFont FontByCellHeight(const QString& face, int nCellHeight, int nWeight, bool bItalic,
                       const QPaintDevice* pDevice);

// One text line: character height plus external leading.
int LineHeight(const QFont& font, const QPaintDevice* pDevice);

} // namespace zorv
