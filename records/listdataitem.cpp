/*
 * Holds one record of the document: texts, times and numbers, a fixed parameter block of
 * PARAM_WORDS 32-bit words, three curves of m_nPoints doubles each and, for
 * RECORD_RAW_MEASUREMENT, an array of 16-bit raw values, all in arrays the record owns and frees
 * in FreeData. Copying is deep through CopyFrom, assignment goes through a copy or move and Swap,
 * and a moved-from record is left empty. Serialize writes the fields in one fixed order and reads
 * them back into a fresh record that is swapped in only when whole; Skip passes over the same
 * layout without keeping it.
 */
#include "records/listdataitem.h"

#include "records/archive.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace zorv {

// The parameter block is kept byte for byte as the file holds it, and its
// texts are read in place as UTF-16 code units.
static_assert(std::endian::native == std::endian::little, "the record layout assumes a little-endian host");

namespace {
// One point on disk is three doubles, one per curve, in the order level, light, radius.
constexpr qint64 kParamBytes = PARAM_WORDS * 4;
constexpr qint64 kPointBytes = 3 * 8;

template <class T>
T* CopyArray(const T* src, qint64 n)
{
    // A null source or a count of zero or less gives null, so an empty copied array is always a
    // null pointer.
    if (!src || n <= 0)
        return nullptr;
    T* p = new T[static_cast<size_t>(n)];
    std::memcpy(p, src, static_cast<size_t>(n) * sizeof(T));
    return p;
}

void WriteTime(CArchive& ar, const RecordTime& t)
{
    ar.WriteUInt32(t.year);
    ar.WriteByte(t.month);
    ar.WriteByte(t.day);
    ar.WriteByte(t.hour);
    ar.WriteByte(t.minute);
    ar.WriteByte(t.second);
}

bool ReadTime(CArchive& ar, RecordTime& t)
{
    return ar.ReadUInt32(t.year) && ar.ReadByte(t.month) && ar.ReadByte(t.day)
        && ar.ReadByte(t.hour) && ar.ReadByte(t.minute) && ar.ReadByte(t.second);
}
} // namespace

CListDataItem::CListDataItem() = default;

// Members start at their defaults, so fields CopyFrom leaves alone, such as the raw data of other
// record types, stay empty.
CListDataItem::CListDataItem(const CListDataItem& src) { CopyFrom(src); }

CListDataItem& CListDataItem::operator=(const CListDataItem& src)
{
    if (this != &src) {
        // Copy then swap: if the copy throws, this record is unchanged, and the old data leave
        // with the copy.
        CListDataItem copy(src);
        Swap(copy);
    }
    return *this;
}

// This record starts at its defaults, so after the swap src holds an empty record.
CListDataItem::CListDataItem(CListDataItem&& src) noexcept { Swap(src); }

CListDataItem& CListDataItem::operator=(CListDataItem&& src) noexcept
{
    if (this != &src) {
        // Moving into tmp empties src, and tmp's destructor frees this record's old data.
        CListDataItem tmp(std::move(src));
        Swap(tmp);
    }
    return *this;
}

CListDataItem::~CListDataItem() { FreeData(); }

void CListDataItem::FreeData()
{
    delete[] m_pParams;
    delete[] m_pMeanLevel;
    delete[] m_pLightLevel;
    delete[] m_pMeanRadius;
    delete[] m_pDeviceRawData;
    // The pointers are nulled so a second FreeData, or the destructor after it, does not free them
    // again.
    m_pParams = nullptr;
    m_pMeanLevel = m_pLightLevel = m_pMeanRadius = nullptr;
    m_pDeviceRawData = nullptr;
}

void CListDataItem::Swap(CListDataItem& o) noexcept
{
    using std::swap;
    swap(m_nType, o.m_nType);
    swap(m_strName, o.m_strName);
    swap(m_strComment, o.m_strComment);
    swap(m_nFrequency, o.m_nFrequency);
    swap(m_pParams, o.m_pParams);
    swap(m_strCalibration, o.m_strCalibration);
    swap(m_strDate, o.m_strDate);
    swap(m_timeRecord, o.m_timeRecord);
    swap(m_timeCalibration, o.m_timeCalibration);
    swap(m_nModel, o.m_nModel);
    swap(m_nSerialNumber, o.m_nSerialNumber);
    swap(m_nChannel, o.m_nChannel);
    swap(m_pMeanLevel, o.m_pMeanLevel);
    swap(m_dMaxMeanLevel, o.m_dMaxMeanLevel);
    swap(m_dMinMeanLevel, o.m_dMinMeanLevel);
    swap(m_pDeviceRawData, o.m_pDeviceRawData);
    swap(m_nRawCount, o.m_nRawCount);
    swap(m_pLightLevel, o.m_pLightLevel);
    swap(m_dMaxLightLevel, o.m_dMaxLightLevel);
    swap(m_dMinLightLevel, o.m_dMinLightLevel);
    swap(m_pMeanRadius, o.m_pMeanRadius);
    swap(m_dMaxMeanRadius, o.m_dMaxMeanRadius);
    swap(m_dMinMeanRadius, o.m_dMinMeanRadius);
    swap(m_dCheckLightLevel, o.m_dCheckLightLevel);
    swap(m_dWaterLevel, o.m_dWaterLevel);
    swap(m_dCheckMeanRadius, o.m_dCheckMeanRadius);
    swap(m_bCalibrated, o.m_bCalibrated);
    swap(m_nCheckPoint, o.m_nCheckPoint);
    swap(m_nPoints, o.m_nPoints);
    swap(m_bChecked, o.m_bChecked);
    swap(m_nImage, o.m_nImage);
    swap(m_nColorIndex, o.m_nColorIndex);
}

void CListDataItem::CopyFrom(const CListDataItem& s)
{
    m_nType = s.m_nType;
    m_strName = s.m_strName;
    m_strComment = s.m_strComment;
    m_nFrequency = s.m_nFrequency;
    m_pParams = CopyArray(s.m_pParams, PARAM_WORDS);
    m_strCalibration = s.m_strCalibration;
    m_strDate = s.m_strDate;
    m_timeRecord = s.m_timeRecord;
    m_timeCalibration = s.m_timeCalibration;
    m_nModel = s.m_nModel;
    m_nSerialNumber = s.m_nSerialNumber;
    m_nChannel = s.m_nChannel;
    // m_nPoints is set before the curves because it gives their copy length.
    m_nPoints = s.m_nPoints;
    m_pMeanLevel = CopyArray(s.m_pMeanLevel, m_nPoints);
    m_dMaxMeanLevel = s.m_dMaxMeanLevel;
    m_dMinMeanLevel = s.m_dMinMeanLevel;
    // Raw data are copied only for a raw-measurement record that has them; otherwise the copy has
    // none and a count of zero.
    if (s.m_nType == RECORD_RAW_MEASUREMENT && s.m_pDeviceRawData) {
        m_nRawCount = s.m_nRawCount;
        m_pDeviceRawData = CopyArray(s.m_pDeviceRawData, m_nRawCount);
    }
    m_pLightLevel = CopyArray(s.m_pLightLevel, m_nPoints);
    m_dMaxLightLevel = s.m_dMaxLightLevel;
    m_dMinLightLevel = s.m_dMinLightLevel;
    m_pMeanRadius = CopyArray(s.m_pMeanRadius, m_nPoints);
    m_dMaxMeanRadius = s.m_dMaxMeanRadius;
    m_dMinMeanRadius = s.m_dMinMeanRadius;
    m_dCheckLightLevel = s.m_dCheckLightLevel;
    m_dWaterLevel = s.m_dWaterLevel;
    m_dCheckMeanRadius = s.m_dCheckMeanRadius;
    m_bCalibrated = s.m_bCalibrated;
    m_nCheckPoint = s.m_nCheckPoint;
    m_bChecked = s.m_bChecked;
    m_nImage = s.m_nImage;
    m_nColorIndex = s.m_nColorIndex;
}

bool CListDataItem::SetCurves(int nChannel, const CurveGetter& get0, double dMax0, double dMin0,
                              const CurveGetter& get1, double dMax1, double dMin1,
                              const CurveGetter& get2, double dMax2, double dMin2, int nCount)
{
    // A negative count is taken as zero, which gives null curves.
    if (nCount < 0)
        nCount = 0;
    delete[] m_pMeanLevel;
    delete[] m_pLightLevel;
    delete[] m_pMeanRadius;
    m_pMeanLevel = nCount ? new double[nCount] : nullptr;
    m_pLightLevel = nCount ? new double[nCount] : nullptr;
    m_pMeanRadius = nCount ? new double[nCount] : nullptr;
    m_dMaxMeanLevel = dMax0;
    m_dMinMeanLevel = dMin0;
    m_dMaxLightLevel = dMax1;
    m_dMinLightLevel = dMin1;
    m_dMaxMeanRadius = dMax2;
    m_dMinMeanRadius = dMin2;
    m_nPoints = nCount;
    // Each getter is asked once per point with nChannel and the point index; nChannel itself is
    // not stored in the record.
    for (int i = 0; i < nCount; ++i) {
        m_pMeanLevel[i] = get0(nChannel, i);
        m_pLightLevel[i] = get1(nChannel, i);
        m_pMeanRadius[i] = get2(nChannel, i);
    }
    return true;
}

bool CListDataItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt32(m_nType);
        ar.WriteString(m_strName);
        ar.WriteString(m_strComment);
        ar.WriteInt32(m_nFrequency);
        // A record with no parameter block is written with kParamBytes zero bytes, so the layout
        // stays fixed.
        if (m_pParams) {
            ar.WriteBytes(m_pParams, kParamBytes);
        } else {
            const char zeros[kParamBytes] = {};
            ar.WriteBytes(zeros, kParamBytes);
        }
        ar.WriteString(m_strCalibration);
        ar.WriteString(m_strDate);
        WriteTime(ar, m_timeRecord);
        WriteTime(ar, m_timeCalibration);
        ar.WriteInt32(m_nModel);
        ar.WriteInt32(m_nSerialNumber);
        ar.WriteInt32(m_nChannel);
        ar.WriteDouble(m_dMaxMeanLevel);
        ar.WriteDouble(m_dMinMeanLevel);
        ar.WriteDouble(m_dMaxLightLevel);
        ar.WriteDouble(m_dMinLightLevel);
        ar.WriteDouble(m_dMaxMeanRadius);
        ar.WriteDouble(m_dMinMeanRadius);
        // A negative point count is written as 0 and no points follow.
        const int32_t nPoints = std::max<int32_t>(m_nPoints, 0);
        ar.WriteInt32(nPoints);
        ar.WriteDouble(m_dCheckLightLevel);
        ar.WriteDouble(m_dWaterLevel);
        ar.WriteDouble(m_dCheckMeanRadius);
        ar.WriteInt32(m_bCalibrated);
        ar.WriteInt32(m_nCheckPoint);
        // Point by point: curve 0, 1, 2, laid out straight into the archive's
        // write block.
        const double* const curves[3] = {m_pMeanLevel, m_pLightLevel, m_pMeanRadius};
        // When all three curves exist, each point is copied with three fixed memcpy calls;
        // otherwise the path below writes zeros for the missing curves.
        const bool bWhole = curves[0] && curves[1] && curves[2];
        for (int32_t i = 0; i < nPoints;) {
            qint64 n = 0;
            // WriteSpan may give fewer points than asked, as many as fit in its block, so the loop
            // resumes from iEnd; a null result means the archive is in error and ends the loop.
            char* p = ar.WriteSpan(kPointBytes, nPoints - i, n);
            if (!p)
                break;
            const int32_t iEnd = i + static_cast<int32_t>(n);
            if (bWhole) {
                for (; i < iEnd; ++i, p += kPointBytes) {
                    std::memcpy(p, curves[0] + i, 8);
                    std::memcpy(p + 8, curves[1] + i, 8);
                    std::memcpy(p + 16, curves[2] + i, 8);
                }
            } else {
                // A curve that is missing is written as zeros.
                for (; i < iEnd; ++i)
                    for (const double* c : curves) {
                        const double v = c ? c[i] : 0.0;
                        std::memcpy(p, &v, 8);
                        p += 8;
                    }
            }
        }
        if (m_nType == RECORD_RAW_MEASUREMENT) {
            // Without raw data the count is written as 0, and a zero-length WriteBytes writes
            // nothing, so the null pointer is not read.
            const int32_t nRaw = m_pDeviceRawData ? std::max<int32_t>(m_nRawCount, 0) : 0;
            ar.WriteInt32(nRaw);
            ar.WriteBytes(m_pDeviceRawData, qint64(nRaw) * 2);
        }
        // The write calls report nothing one by one, so failures show only through the archive's
        // error flag here.
        return !ar.HasError();
    }

    // Loading: into a fresh record, which replaces this one only when whole.
    CListDataItem t;
    // The parameter block is allocated before reading so its bytes go straight into it.
    t.m_pParams = new int32_t[PARAM_WORDS];
    // The reads stop at the first failure; the point count is then checked against what remains,
    // so a damaged count fails here before three arrays of that size are allocated.
    bool ok = ar.ReadInt32(t.m_nType) && ar.ReadString(t.m_strName)
        && ar.ReadString(t.m_strComment) && ar.ReadInt32(t.m_nFrequency)
        && ar.ReadBytes(t.m_pParams, kParamBytes) && ar.ReadString(t.m_strCalibration)
        && ar.ReadString(t.m_strDate) && ReadTime(ar, t.m_timeRecord)
        && ReadTime(ar, t.m_timeCalibration) && ar.ReadInt32(t.m_nModel)
        && ar.ReadInt32(t.m_nSerialNumber) && ar.ReadInt32(t.m_nChannel)
        && ar.ReadDouble(t.m_dMaxMeanLevel) && ar.ReadDouble(t.m_dMinMeanLevel)
        && ar.ReadDouble(t.m_dMaxLightLevel) && ar.ReadDouble(t.m_dMinLightLevel)
        && ar.ReadDouble(t.m_dMaxMeanRadius) && ar.ReadDouble(t.m_dMinMeanRadius)
        && ar.ReadInt32(t.m_nPoints) && ar.ReadDouble(t.m_dCheckLightLevel)
        && ar.ReadDouble(t.m_dWaterLevel) && ar.ReadDouble(t.m_dCheckMeanRadius)
        && ar.ReadInt32(t.m_bCalibrated) && ar.ReadInt32(t.m_nCheckPoint)
        && ar.CheckCount(t.m_nPoints, kPointBytes);
    if (!ok) {
        t.m_nPoints = 0;
        return false;
    }
    if (t.m_nPoints > 0) {
        const size_t nAll = static_cast<size_t>(t.m_nPoints);
        t.m_pMeanLevel = new double[nAll];
        t.m_pLightLevel = new double[nAll];
        t.m_pMeanRadius = new double[nAll];
        // Straight from the archive's read block into the three curves.
        for (int32_t i = 0; i < t.m_nPoints;) {
            qint64 n = 0;
            // ReadSpan hands out as many whole points as its block holds; each point is split back
            // into the three curves at offsets 0, 8 and 16.
            const char* p = ar.ReadSpan(kPointBytes, t.m_nPoints - i, n);
            // On any failure t is destroyed with its arrays and this record keeps its old
            // contents.
            if (!p)
                return false;
            for (const char* const pEnd = p + n * kPointBytes; p < pEnd; p += kPointBytes, ++i) {
                std::memcpy(t.m_pMeanLevel + i, p, 8);
                std::memcpy(t.m_pLightLevel + i, p + 8, 8);
                std::memcpy(t.m_pMeanRadius + i, p + 16, 8);
            }
        }
    }
    if (t.m_nType == RECORD_RAW_MEASUREMENT) {
        // The raw count is checked the same way, at two bytes a value, before its array is made.
        if (!ar.ReadInt32(t.m_nRawCount) || !ar.CheckCount(t.m_nRawCount, 2)) {
            t.m_nRawCount = 0;
            return false;
        }
        if (t.m_nRawCount > 0) {
            t.m_pDeviceRawData = new uint16_t[static_cast<size_t>(t.m_nRawCount)];
            if (!ar.ReadBytes(t.m_pDeviceRawData, qint64(t.m_nRawCount) * 2))
                return false;
        }
    }
    // These display fields are not in the file, so they carry over from the record being replaced.
    t.m_bChecked = m_bChecked;
    t.m_nImage = m_nImage;
    t.m_nColorIndex = m_nColorIndex;
    // After the swap t holds the old data and frees them on return.
    Swap(t);
    return true;
}

bool CListDataItem::Skip(CArchive& ar)
{
    // The loader's checks, field by field, without keeping anything.
    int32_t nType = 0, nPoints = 0, nRaw = 0;
    // Sizes in order: type, name, comment, frequency (4), parameter block, calibration, date, two
    // times of 4 + 5 bytes, model, serial number and channel (3 × 4), six extremes (6 × 8), the
    // point count, three doubles and two 32-bit words, then the points; the point count is checked
    // before its byte count is multiplied out.
    const bool ok = ar.ReadInt32(nType) && ar.SkipString() && ar.SkipString() && ar.Skip(4)
        && ar.Skip(kParamBytes) && ar.SkipString() && ar.SkipString() && ar.Skip(2 * 9)
        && ar.Skip(3 * 4) && ar.Skip(6 * 8) && ar.ReadInt32(nPoints) && ar.Skip(3 * 8 + 2 * 4)
        && ar.CheckCount(nPoints, kPointBytes) && ar.Skip(qint64(nPoints) * kPointBytes);
    if (!ok || nType != RECORD_RAW_MEASUREMENT)
        return ok;
    // Only raw-measurement records carry the raw count and its 16-bit values.
    return ar.ReadInt32(nRaw) && ar.CheckCount(nRaw, 2) && ar.Skip(qint64(nRaw) * 2);
}

void CListDataItem::ClearParams()
{
    if (!m_pParams)
        m_pParams = new int32_t[PARAM_WORDS];
    // The whole block is zeroed, including a freshly allocated one, which starts uninitialised.
    std::memset(m_pParams, 0, kParamBytes);
}

float CListDataItem::GetDose() const
{
    float f = 0;
    // The dose is the float bit pattern in the block's first four bytes, or 0 when there is no
    // block.
    if (m_pParams)
        std::memcpy(&f, m_pParams, 4);
    return f;
}

void CListDataItem::SetDose(float dose)
{
    if (!m_pParams)
        ClearParams();
    std::memcpy(m_pParams, &dose, 4);
}

QString CListDataItem::ParamText(int nOffset, int nUnits) const
{
    if (!m_pParams)
        return QString();
    // The local buffer holds PARAM_INDUCER_UNITS units, so nUnits must not exceed that.
    char16_t units[PARAM_INDUCER_UNITS];
    std::memcpy(units, reinterpret_cast<const char*>(m_pParams) + nOffset, size_t(nUnits) * 2);
    int n = 0;
    // The text ends at the first zero unit or after nUnits units, whichever comes first.
    while (n < nUnits && units[n] != 0)
        ++n;
    return QString::fromUtf16(units, n);
}

void CListDataItem::SetParamText(int nOffset, int nUnits, const QString& s)
{
    if (!m_pParams)
        ClearParams();
    char* field = reinterpret_cast<char*>(m_pParams) + nOffset;
    // The field is zeroed first and, for nUnits of at least 1, at most nUnits - 1 units are
    // copied, so a zero unit always ends the text.
    std::memset(field, 0, size_t(nUnits) * 2);
    qsizetype n = std::min<qsizetype>(s.size(), nUnits - 1);
    // A cut never keeps the first half of a surrogate pair without the second.
    if (n > 0 && n < s.size() && s.at(n - 1).isHighSurrogate())
        --n;
    // With nUnits 32 and a 40-unit string, 31 units are kept, or 30 when the 31st is a high
    // surrogate.
    std::memcpy(field, s.utf16(), size_t(n) * 2);
}

// Each getter and setter passes its field's byte offset in the block and its size in UTF-16 units.
QString CListDataItem::GetInducer() const { return ParamText(PARAM_INDUCER_OFFSET, PARAM_INDUCER_UNITS); }
void CListDataItem::SetInducer(const QString& s) { SetParamText(PARAM_INDUCER_OFFSET, PARAM_INDUCER_UNITS, s); }
QString CListDataItem::GetUnit() const { return ParamText(PARAM_UNIT_OFFSET, PARAM_UNIT_UNITS); }
void CListDataItem::SetUnit(const QString& s) { SetParamText(PARAM_UNIT_OFFSET, PARAM_UNIT_UNITS, s); }

void CListDataItem::SetRawData(const uint16_t* p, int nCount)
{
    delete[] m_pDeviceRawData;
    m_pDeviceRawData = nullptr;
    m_nRawCount = 0;
    // A null pointer or a count of zero or less leaves the record with no raw data.
    if (p && nCount > 0) {
        m_pDeviceRawData = CopyArray(p, nCount);
        m_nRawCount = nCount;
    }
}

} // namespace zorv
