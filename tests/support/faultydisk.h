#pragma once
// A disk under the document's in-place writes that can fill up, refuse to
// open a file for writing or fail its syncs, and recovers when told.
#include "records/durablefile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace zorv::test {

class FaultyDisk : public IFileFaults {
public:
    FaultyDisk() { SetFileFaults(this); }
    ~FaultyDisk() override { SetFileFaults(nullptr); }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Room for nothing, or for every write again.
    void Fill() { room = 0; }
    void Free() { room = std::numeric_limits<qint64>::max() / 2; }

    // Bytes the disk still takes: a write that grows a file by more goes as
    // far as the room allows and then fails with ENOSPC.
    qint64 room = std::numeric_limits<qint64>::max() / 2;
    // Errors of every open for writing, every sync, and every write inside a
    // file's present bytes (the header patched in place); 0 for none.
    int openError = 0;
    int syncError = 0;
    int inPlaceError = 0;
    // Writes that failed, of any kind.
    int refused = 0;

    int OpenError(const QString&) override { return Refuse(openError); }
    int SyncError(const QString&) override { return Refuse(syncError); }
    int WriteError(const QString& path, qint64 nPos, qint64& nLen) override
    {
        const qint64 nSize = QFileInfo(path).size();
        const qint64 nGrow = nPos + nLen - nSize;
        if (nGrow <= 0) {
            if (inPlaceError)
                nLen = 0;
            return Refuse(inPlaceError);
        }
        if (nGrow <= room) {
            room -= nGrow;
            return 0;
        }
        nLen = std::max<qint64>(0, nSize + room - nPos);
        room = 0;
        return Refuse(ENOSPC);
    }

private:
    int Refuse(int nError)
    {
        if (nError)
            ++refused;
        return nError;
    }
};

} // namespace zorv::test
