#include "records/durablefile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace zorv {

bool SyncFile(QFileDevice& f)
{
    if (!f.flush())
        return false;
    const int fd = f.handle();
    return fd >= 0 && ::fdatasync(fd) == 0;
}

void SyncFolderOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    const QString folder = QFileInfo(canonical.isEmpty() ? fi.absoluteFilePath() : canonical).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace zorv
