#pragma once
// BMP files of 24 bits per pixel: the 14-byte file header, a 40-byte info
// header, then the pixel rows bottom-up, each padded to 4 bytes.
#include <QByteArray>
#include <QString>

class QImage;

namespace zorv {

// The whole file: "BM", file size, reserved 0, data offset 54; info header
// size 40, width, height, planes 1, 24 bits per pixel, no compression, every
// other field 0; no colour table. Empty for a null picture.
QByteArray BmpFileBytes(const QImage& image);

// Writes (and replaces) the file. An empty path, a null picture or a file
// that cannot be written writes nothing and gives false.
bool WriteBmpFile(const QImage& image, const QString& path);

} // namespace zorv
