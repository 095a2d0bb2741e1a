// Recognises, indexes and reads an old-format file made of the input.
#include "records/oldformat.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

// Each input becomes the whole content of one scratch file, which is checked, indexed and, for at
// most the first 1000 records, read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch file for the whole run, removed at exit.
    static QTemporaryFile file;
    // Static, so the file is opened only once per process; if that open fails, every run aborts.
    static const bool bOpen = file.open();
    if (!bOpen)
        std::abort();
    // Truncating and rewinding drops any bytes left over from a longer earlier input.
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    // Flushed so that reading by path sees every byte just written.
    file.flush();

    const QString path = file.fileName();
    (void)zorv::IsOldFormatFile(path);
    zorv::COldRecordFile old;
    if (!old.BuildIndex(path))
        return 0;
    zorv::COldRecord r;
    for (int i = 0; i < old.GetCount() && i < 1000; ++i) {
        if (old.ReadRecord(i, r)) {
            // Volatile so the reads of each curve point and character are not optimised away.
            volatile float sum = 0;
            for (int k = 0; k < r.nPoints; ++k)
                sum = sum + r.pCurve1[k] + r.pCurve2[k];
            for (const char* p = r.pName; *p; ++p)
                sum = sum + *p;
            for (const char* p = r.pComment; *p; ++p)
                sum = sum + *p;
        }
    }
    // Reading one past the last index must fail and leave pName null, or the run aborts.
    if (old.ReadRecord(old.GetCount(), r) || r.pName)
        std::abort();
    return 0;
}
