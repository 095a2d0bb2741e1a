#pragma once
// A text line written in the ANSI code page.
#include <QString>

class QIODevice;

namespace zorv {

// Writes the text's ANSI bytes (lib/codepage.h) to the device, without a
// terminator and without a line end, however long the text. A failed write is
// reported to the user with the device's error and gives false.
bool WriteAnsiText(QIODevice* pFile, const QString& text);

} // namespace zorv
