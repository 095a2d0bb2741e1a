#pragma once
// A vector picture of a given size in inches, drawn in logical units: an SVG
// from QSvgGenerator takes the place of an enhanced metafile.
#include <QRect>

class QIODevice;
class QSvgGenerator;

namespace zorv {

// The picture frame of w x h inches in units of 0.01 mm.
QRect MetafileFrame(int nWidthInches, int nHeightInches);

// Prepares the generator for a picture of nWidthInches x nHeightInches inches
// with nUnitsPerInch logical units per inch: a QPainter begun on it draws in
// (0, 0) to (w x u, h x u), and the SVG's width and height are the frame's.
// The output is the device given (a QBuffer for a picture in memory, a QFile
// for a file; not owned, opened for writing here when it is not open yet).
// False for a missing or unwritable device or a size that is not positive or
// too large; the generator is then left as it was.
bool CreateMetafileDCWithRef(QSvgGenerator& metafile, QIODevice* pOutput, int nWidthInches,
                             int nHeightInches, int nUnitsPerInch);

} // namespace zorv
