#include "records/listviewitems.h"

#include "lib/prompt.h"
#include "records/archive.h"
#include "res/textids.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorv {

ListViewItems::ListViewItems() = default;

ListViewItems::ListViewItems(CZorvDoc* pOwner) : m_pOwner(pOwner) {}

ListViewItems::~ListViewItems() = default;

ListSerializeResult ListViewItems::ReadHeader(CArchive& ar, int32_t& nCount, int32_t& nCurrent)
{
    // A file shorter than the magic is no document of ours.
    const qint64 nHave = std::min<qint64>(4, ar.BytesRemaining());
    char magic[4] = {};
    if (!ar.ReadBytes(magic, nHave))
        return ListSerializeResult::readError;
    if (nHave < 4 || std::memcmp(magic, DOC_MAGIC, 4) != 0)
        return ListSerializeResult::wrongMagic;
    int32_t nVersion = 0;
    if (!ar.ReadInt32(nVersion) || !ar.ReadInt32(nCount) || !ar.ReadInt32(nCurrent))
        return ListSerializeResult::readError;
    return ListSerializeResult::ok;
}

void ListViewItems::WriteHeader(CArchive& ar, int32_t nCount, int32_t nCurrent)
{
    ar.WriteBytes(DOC_MAGIC, 4);
    ar.WriteInt32(0);
    ar.WriteInt32(nCount);
    ar.WriteInt32(nCurrent);
}

ListSerializeResult ListViewItems::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteHeader(ar, static_cast<int32_t>(m_arrListData.size()), m_nCurrent);
        for (CListDataItem& item : m_arrListData)
            if (!item.Serialize(ar))
                break;
        if (!ar.Flush())
            return ListSerializeResult::writeError;
        return ListSerializeResult::ok;
    }

    // An empty file is an empty document.
    if (ar.BytesRemaining() == 0 && !ar.HasError())
        return ListSerializeResult::ok;
    int32_t nCount = 0, nCurrent = 0;
    const ListSerializeResult r = ReadHeader(ar, nCount, nCurrent);
    if (r == ListSerializeResult::wrongMagic)
        AfxMessageBox(IDS_INVALID_FILE_FORMAT, MB_OK);
    if (r != ListSerializeResult::ok)
        return r;
    m_nCurrent = nCurrent;
    if (nCount < 0)
        return ListSerializeResult::readError;
    // Each record joins the list once it is read whole; the count is not
    // trusted for any allocation.
    for (int32_t n = 0; n < nCount; ++n) {
        CListDataItem item;
        if (!item.Serialize(ar))
            return ListSerializeResult::readError;
        if (IsShownType(item.m_nType))
            m_map.push_back(static_cast<int32_t>(m_arrListData.size()));
        m_arrListData.push_back(std::move(item));
    }
    return ListSerializeResult::ok;
}

ListSerializeResult ListViewItems::FindCountedEnd(CArchive& ar, int32_t& nCount, qint64& nEnd)
{
    int32_t nCurrent = 0;
    ListSerializeResult r = ReadHeader(ar, nCount, nCurrent);
    if (r != ListSerializeResult::ok)
        return r;
    if (nCount < 0)
        return ListSerializeResult::readError;
    for (int32_t n = 0; n < nCount; ++n)
        if (!CListDataItem::Skip(ar))
            return ListSerializeResult::readError;
    nEnd = ar.Tell();
    return ListSerializeResult::ok;
}

bool ListViewItems::Add(const CListDataItem& item)
{
    // The record may be one of ours, which the growing array moves away.
    const bool bShown = IsShownType(item.m_nType);
    m_arrListData.push_back(item);
    ++m_nAdded;
    if (bShown)
        m_map.push_back(static_cast<int32_t>(m_arrListData.size() - 1));
    return true;
}

bool ListViewItems::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return false;
    if (m_map[i] >= static_cast<int32_t>(m_arrListData.size()) - m_nUnwritten)
        --m_nUnwritten; // gone before it reached the file
    m_arrListData.erase(m_arrListData.begin() + m_map[i]);
    m_map.erase(m_map.begin() + i);
    for (size_t k = static_cast<size_t>(i); k < m_map.size(); ++k)
        --m_map[k];
    m_bModified = 1;
    return true;
}

CListDataItem* ListViewItems::GetAt(int i)
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return &m_arrListData[m_map[i]];
}

const CListDataItem* ListViewItems::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return &m_arrListData[m_map[i]];
}

void ListViewItems::RemoveAll()
{
    m_arrListData.clear();
    m_map.clear();
    m_nUnwritten = 0;
}

bool ListViewItems::GetItemCurves(int i, double*& pCurve0, double& dMax0, double& dMin0,
                                  double*& pCurve1, double& dMax1, double& dMin1,
                                  double*& pCurve2, double& dMax2, double& dMin2,
                                  int& nPoints) const
{
    const CListDataItem* p = GetAt(i);
    if (!p)
        return false;
    pCurve0 = p->m_pMeanLevel;
    dMax0 = p->m_dMaxMeanLevel;
    dMin0 = p->m_dMinMeanLevel;
    pCurve1 = p->m_pLightLevel;
    dMax1 = p->m_dMaxLightLevel;
    dMin1 = p->m_dMinLightLevel;
    pCurve2 = p->m_pMeanRadius;
    dMax2 = p->m_dMaxMeanRadius;
    dMin2 = p->m_dMinMeanRadius;
    nPoints = p->m_nPoints;
    return true;
}

double ListViewItems::Slope(const double* v, int count, int i, int n)
{
    if (i < 2 || i > count - 3 || i < n || count - 1 - i < n)
        return 0.0;
    double sum = 0.0;
    for (int k = -n; k <= n; ++k)
        sum += k * v[i + k];
    // In double: the integer form overflows from a half-width of about 1000.
    const double dn = n;
    return sum / (dn * (dn + 1.0) * (2.0 * dn + 1.0) / 3.0);
}

namespace {

// Wide windows over long curves slide their weighted sum instead of adding
// it up at every point; it is added up afresh every so many points so that
// rounding cannot drift.
constexpr int kSlideFromHalfWidth = 16;
constexpr int kSlideResync = 256;

bool AllFinite(const double* v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

void ListViewItems::MaxSlope(const double* v, int count, int n, double& dMax, int* pIndex)
{
    dMax = 0.0;
    if (pIndex)
        *pIndex = 0;
    auto take = [&](int i, double s) {
        if (s > dMax) {
            dMax = s;
            if (pIndex)
                *pIndex = i;
        }
    };
    // Outside [first, last] a slope is 0, which never wins.
    const int first = std::max(2, n);
    const int last = std::min(count - 3, count - 1 - n);
    if (n < kSlideFromHalfWidth || !v || last - first < kSlideResync || !AllFinite(v, count)) {
        for (int i = 0; i < count; ++i)
            take(i, Slope(v, count, i, n));
    } else {
        const double dn = n;
        const double dDivisor = dn * (dn + 1.0) * (2.0 * dn + 1.0) / 3.0;
        double sum = 0.0;    // sum of k * v[i + k], k = -n..n
        double window = 0.0; // sum of v[i + k]
        // Division by the positive divisor keeps the order of sums, so a sum
        // not above the one of the maximum cannot give a greater slope: only
        // greater sums are divided.
        double dMaxSum = 0.0;
        for (int i = first; i <= last; ++i) {
            if ((i - first) % kSlideResync == 0) {
                sum = 0.0;
                window = 0.0;
                for (int k = -n; k <= n; ++k) {
                    sum += k * v[i + k];
                    window += v[i + k];
                }
            } else {
                // From the window at i - 1: its left end leaves, v[i + n] joins.
                window += v[i + n] - v[i - 1 - n];
                sum += dn * v[i - 1 - n] + (dn + 1.0) * v[i + n] - window;
            }
            if (sum > dMaxSum) {
                const double s = sum / dDivisor;
                if (s > dMax)
                    dMaxSum = sum;
                take(i, s);
            }
        }
    }
    dMax *= 60.0;
}

void ListViewItems::MinMax(const double* v, int count, double& dMax, int& nMaxIndex,
                           double& dMin, int& nMinIndex)
{
    nMaxIndex = nMinIndex = 0;
    if (count <= 0 || !v) {
        dMax = dMin = 0.0;
        return;
    }
    dMax = dMin = v[0];
    for (int i = 0; i < count; ++i) {
        if (v[i] > dMax) {
            dMax = v[i];
            nMaxIndex = i;
        }
        if (v[i] < dMin) {
            dMin = v[i];
            nMinIndex = i;
        }
    }
}

} // namespace zorv
