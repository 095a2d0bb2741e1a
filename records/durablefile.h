#pragma once
// Writes that must survive a crash or a power cut reach the disk before the
// program goes on: a file's data, and the folder entry of a new or renamed file.
#include <QFile>
#include <QString>

class QFileDevice;

namespace zorv {

// Writes the file's buffered bytes and waits until its data is on the disk.
bool SyncFile(QFileDevice& f);

// Waits until the folder that holds path has its entries on the disk. Best
// effort: a folder that cannot be synced (some file systems refuse) is passed
// over, as the file itself is already in place.
void SyncFolderOf(const QString& path);

// Stands in for the disk under CDurableFile, so that tests can make it full,
// read-only or failing: each hook returns 0 to let the step go to the system,
// else the error number (errno) that the step fails with.
class IFileFaults {
public:
    virtual ~IFileFaults() = default;
    // Before path is opened for reading and writing.
    virtual int OpenError(const QString& path)
    {
        (void)path;
        return 0;
    }
    // Before nLen bytes are written at offset nPos of path. A failing write
    // may first let through the number of bytes it leaves in nLen, as a disk
    // that fills up in the middle of a write does.
    virtual int WriteError(const QString& path, qint64 nPos, qint64& nLen)
    {
        (void)path;
        (void)nPos;
        (void)nLen;
        return 0;
    }
    // Before the file's data is synced to the disk.
    virtual int SyncError(const QString& path)
    {
        (void)path;
        return 0;
    }
};

// Not owned; null (the default) leaves every step to the system.
void SetFileFaults(IFileFaults* pFaults);

// A file changed in place (the document file that records are appended to):
// opened for reading and writing without buffering, so that each write
// reaches the system at once, and keeping the system's error number of the
// first step that failed, which tells the user why.
class CDurableFile : public QFile {
public:
    explicit CDurableFile(const QString& path);

    // False, with Error() set, when the file cannot be opened for writing (or,
    // with bCreate, created). Once open, QFile's fileName() is empty: the
    // file is held by its descriptor.
    bool OpenReadWrite(bool bCreate);
    // Creates the file, which must not exist yet (a link of that name counts),
    // and opens it as OpenReadWrite does: a whole-file save's new contents.
    bool CreateNew();
    // Waits until the file's data is on the disk.
    bool Sync();
    // Cuts the file (or extends it) to nSize bytes.
    bool Truncate(qint64 nSize);
    // The error number of the first failed step; 0 while none has failed.
    int Error() const { return m_nError; }

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool Open(int nFlags);
    bool Fail(int nError);

    QString m_strPath;
    int m_nError = 0;
};

} // namespace zorv
