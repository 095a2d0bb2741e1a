/*
 * Makes file data and folder entries reach the disk, and wraps QFile around a descriptor opened
 * with POSIX open so that the errno of the first failed step is kept in m_nError. A process-wide
 * fault hook, held in an atomic pointer, is asked before each open, write and sync and can make
 * that step fail with a chosen error number.
 */
#include "records/durablefile.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zorv {
namespace {

std::atomic<IFileFaults*> g_pFaults{nullptr};

} // namespace

bool SyncFile(QFileDevice& f)
{
    if (!f.flush())
        return false;
    const int fd = f.handle();
    // A file with no descriptor, handle() below zero, counts as not synced.
    return fd >= 0 && ::fdatasync(fd) == 0;
}

void SyncFolderOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty when the file does not exist, so the absolute path is used then.
    const QString folder = QFileInfo(canonical.isEmpty() ? fi.absoluteFilePath() : canonical).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

void SetFileFaults(IFileFaults* pFaults) { g_pFaults = pFaults; }

CDurableFile::CDurableFile(const QString& path) : QFile(path), m_strPath(path) {}

bool CDurableFile::Fail(int nError)
{
    // Only the first failure is kept, and an error of zero becomes EIO; it always returns false so
    // callers can return its result.
    if (m_nError == 0)
        m_nError = nError != 0 ? nError : EIO;
    return false;
}

bool CDurableFile::OpenReadWrite(bool bCreate) { return Open(bCreate ? O_CREAT : 0); }

bool CDurableFile::CreateNew() { return Open(O_CREAT | O_EXCL); }

bool CDurableFile::Open(int nFlags)
{
    if (IFileFaults* p = g_pFaults.load())
        if (const int e = p->OpenError(m_strPath))
            return Fail(e);
    // Opened here rather than by QFile, which keeps no error number.
    const int flags = O_RDWR | O_CLOEXEC | nFlags;
    const int fd = ::open(QFile::encodeName(m_strPath).constData(), flags, 0666);
    if (fd < 0)
        return Fail(errno);
    // If QFile does not take the descriptor, it is closed here so it is not leaked.
    if (!open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(EIO);
    }
    return true;
}

bool CDurableFile::Sync()
{
    if (!isOpen())
        return Fail(EBADF);
    if (IFileFaults* p = g_pFaults.load())
        if (const int e = p->SyncError(m_strPath))
            return Fail(e);
    return ::fdatasync(handle()) == 0 || Fail(errno);
}

bool CDurableFile::Truncate(qint64 nSize)
{
    if (!isOpen())
        return Fail(EBADF);
    int r;
    // A call cut short by a signal is retried.
    do
        r = ::ftruncate(handle(), static_cast<off_t>(nSize));
    while (r != 0 && errno == EINTR);
    return r == 0 || Fail(errno);
}

qint64 CDurableFile::writeData(const char* data, qint64 len)
{
    qint64 nGo = len;
    int nFault = 0;
    if (IFileFaults* p = g_pFaults.load()) {
        nFault = p->WriteError(m_strPath, pos(), nGo);
        // The hook's nLen is clamped to 0..len: with len 100, nLen 40 and ENOSPC, 40 bytes are
        // written, 40 is returned and Error() becomes ENOSPC.
        nGo = nFault ? qBound<qint64>(0, nGo, len) : len;
    }
    // Unbuffered: the bytes go straight to the system, which says why it
    // refuses them.
    qint64 nDone = 0;
    while (nDone < nGo) {
        const ssize_t n = ::write(handle(), data + nDone, static_cast<size_t>(nGo - nDone));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it fails with EIO; bytes already written
        // are reported rather than -1.
        if (n <= 0) {
            Fail(n < 0 ? errno : EIO);
            return nDone > 0 ? nDone : -1;
        }
        nDone += n;
    }
    if (nFault) {
        Fail(nFault);
        return nDone > 0 ? nDone : -1;
    }
    return nDone;
}

} // namespace zorv
