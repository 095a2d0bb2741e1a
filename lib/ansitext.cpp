#include "lib/ansitext.h"

#include "lib/codepage.h"
#include "lib/prompt.h"

#include <QFileDevice>
#include <QIODevice>

namespace zorv {

bool WriteAnsiText(QIODevice* pFile, const QString& text)
{
    if (!pFile)
        return false;
    const QByteArray bytes = ToAnsi(text);
    auto* file = qobject_cast<QFileDevice*>(pFile);
    // A file's buffer is flushed here, so a full disk shows now and not at close.
    if (pFile->write(bytes) == bytes.size() && (!file || file->flush()))
        return true;
    QString message = pFile->errorString();
    if (file && !file->fileName().isEmpty())
        message = file->fileName() + QStringLiteral(":\n") + message;
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace zorv
