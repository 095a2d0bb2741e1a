#pragma once
// The document's record list: every record of the open file in file order,
// and the display map of the records that the view's list shows.
#include "records/listdataitem.h"

#include <vector>

namespace zorv {

class CArchive;
class CZorvDoc;

// The document file's header: the magic, version, record count and current
// record, each four bytes. The document patches the last two in place.
inline constexpr char DOC_MAGIC[4] = {'z', 'o', 'r', 'v'};
inline constexpr int64_t DOC_COUNT_OFFSET = 8;
inline constexpr int64_t DOC_CURRENT_OFFSET = 12;
inline constexpr int64_t DOC_HEADER_SIZE = 16;

// Outcome of reading or writing the whole document file.
enum class ListSerializeResult {
    ok,
    wrongMagic, // message 33022 shown; nothing read, the list unchanged
    readError,  // short or damaged file; the records before the damage were read
    writeError, // the archive could not write
};

class ListViewItems {
public:
    ListViewItems();
    explicit ListViewItems(CZorvDoc* pOwner);
    virtual ~ListViewItems();

    // Storing writes the header ("zorv", version 0, record count, m_nCurrent)
    // and every record. Loading appends the file's records to the list (callers
    // empty it first) and takes m_nCurrent from the header. A damaged file
    // (readError) leaves the whole records read before the damage in the list,
    // and m_nCurrent from the header when the header was whole; the record at
    // the damage is not added. On a wrong magic nothing changes and the caller
    // (the document) clears its open flag. Loading no bytes at all reads an
    // empty document. Bytes behind the counted records are not looked at.
    virtual ListSerializeResult Serialize(CArchive& ar);
    // Reads a document file's header and passes over its counted records
    // without keeping them (no message): nCount is the header's count and
    // nEnd the offset just behind the last counted record. wrongMagic for no
    // document file, readError where loading would find the file damaged.
    static ListSerializeResult FindCountedEnd(CArchive& ar, int32_t& nCount, qint64& nEnd);
    // The header: "zorv", version 0, the record count and the current index.
    static void WriteHeader(CArchive& ar, int32_t nCount, int32_t nCurrent);

    // Appends a deep copy; types 0, 1 and 4 also get a display index.
    bool Add(const CListDataItem& item);
    // By display index; false/null when i is not one.
    bool RemoveAt(int i);
    CListDataItem* GetAt(int i);
    const CListDataItem* GetAt(int i) const;
    int GetCount() const { return static_cast<int>(m_map.size()); }
    void RemoveAll();
    bool GetItemCurves(int i, double*& pCurve0, double& dMax0, double& dMin0,
                       double*& pCurve1, double& dMax1, double& dMin1,
                       double*& pCurve2, double& dMax2, double& dMin2, int& nPoints) const;

    // Least-squares slope of v[i-n..i+n] against -n..n, per point.
    static double Slope(const double* v, int count, int i, int n);
    // Largest slope over the curve, times 60; index of the first maximum.
    static void MaxSlope(const double* v, int count, int n, double& dMax, int* pIndex);
    // Extremes with the index of their first occurrence; count >= 1.
    static void MinMax(const double* v, int count, double& dMax, int& nMaxIndex,
                       double& dMin, int& nMinIndex);

    // Changes the file does not hold yet: records edited or deleted
    // (m_bModified), or records that appends could not write.
    bool IsModified() const { return m_bModified != 0 || m_nUnwritten > 0; }

    std::vector<CListDataItem> m_arrListData;
    int32_t m_nCurrent = 0;
    int32_t m_bModified = 0;
    // The last m_nUnwritten records of m_arrListData are not in the document
    // file: appends that the disk refused left them to the next append, which
    // writes them first. The document keeps it; a removed record leaves it.
    int32_t m_nUnwritten = 0;
    // Records added over the list's life, which an open does not reset: the
    // document tells by it a record that came after its question.
    uint64_t m_nAdded = 0;
    CZorvDoc* m_pOwner = nullptr;
    std::vector<int32_t> m_map;

    static bool IsShownType(int nType) { return nType == 0 || nType == 1 || nType == 4; }

private:
    static ListSerializeResult ReadHeader(CArchive& ar, int32_t& nCount, int32_t& nCurrent);
};

} // namespace zorv
