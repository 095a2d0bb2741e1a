#pragma once
// Reader of the older program's measurement files: length-prefixed records of
// date, name, comment and two single-precision curves. Import only.
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace zorv {

// One record as read; the reader allocates the pointers, the caller frees
// them with Free (or the destructor), which also empties the record.
struct COldRecord {
    uint8_t second = 0;
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    uint8_t nBlockLength = 0;
    uint8_t* pBlock = nullptr;   // nBlockLength bytes, null when 0
    char* pName = nullptr;       // zero-terminated 8-bit text
    char* pComment = nullptr;    // zero-terminated 8-bit text
    uint8_t nUnused = 0;
    uint16_t nPoints = 0;
    uint8_t nChannel = 0;        // as stored (int8 channel index)
    float* pCurve1 = nullptr;    // light level, nPoints values
    float* pCurve2 = nullptr;    // mean radius, nPoints values

    COldRecord() = default;
    ~COldRecord() { Free(); }
    COldRecord(const COldRecord&) = delete;
    COldRecord& operator=(const COldRecord&) = delete;
    void Free();
};

// The recognition test of the import: true for an empty file and for a file
// whose first record's length matches its fields.
bool IsOldFormatFile(const QString& path);

class COldRecordFile {
public:
    // Opens the file for reading and indexes its records; false when it
    // cannot be opened (the index is then empty). A record length too short
    // for the fixed fields ends the index: the file is damaged from there.
    bool BuildIndex(const QString& path);
    // Reads record i; false, with the record emptied, when i is not below
    // GetCount or the record's fields run past its own length or past the
    // end of the file.
    bool ReadRecord(int i, COldRecord& rec);
    int GetCount() const { return static_cast<int>(m_offsets.size()); }
    // The file offset of record i's length field; -1 when i is not below GetCount.
    qint64 GetOffset(int i) const { return i >= 0 && i < GetCount() ? m_offsets[i] : -1; }

private:
    QFile m_file;
    std::vector<qint64> m_offsets; // file offset of each record's length field
};

} // namespace zorv
