#pragma once
// PNG pictures through libpng: 8-bit RGB, one 24-bit row per picture line.
#include <QString>

class QImage;
class QIODevice;

namespace zorv {

// Writes the picture to the device (open for writing, not owned) as an 8-bit
// RGB PNG without alpha. False for a null picture or a failed write.
bool WritePng(const QImage& image, QIODevice* pDevice);

// Writes the picture to the file through a temporary file beside it, so a
// failed write leaves an existing file as it was. False on any failure.
bool SavePngFile(const QImage& image, const QString& path);

} // namespace zorv
