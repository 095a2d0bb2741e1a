#pragma once
// One stored record: the three curves of one recording on one channel with
// its texts, type, parameter block, times and normalisation levels.
#include <QString>

#include <cstdint>
#include <functional>

namespace zorv {

class CArchive;

// Record type codes.
enum : int {
    RECORD_MEASUREMENT = 0,
    RECORD_WILLEBRAND = 1,
    RECORD_COUNTER = 2,
    RECORD_SHAPE = 3,
    RECORD_RAW_MEASUREMENT = 4,
};

constexpr int PARAM_WORDS = 256;          // the parameter block: 1024 bytes
constexpr int PARAM_INDUCER_OFFSET = 4;   // bytes; 16 UTF-16 code units
constexpr int PARAM_INDUCER_UNITS = 16;
constexpr int PARAM_UNIT_OFFSET = 36;     // bytes; 8 UTF-16 code units
constexpr int PARAM_UNIT_UNITS = 8;

// Date and time of a record; the file writes the parts in another order.
struct RecordTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint32_t year = 0; // four-digit
    bool operator==(const RecordTime&) const = default;
};

class CListDataItem {
public:
    // (channel, point index) -> value of one curve point.
    using CurveGetter = std::function<double(int nChannel, int i)>;

    CListDataItem();
    CListDataItem(const CListDataItem& src);
    CListDataItem& operator=(const CListDataItem& src);
    CListDataItem(CListDataItem&& src) noexcept;
    CListDataItem& operator=(CListDataItem&& src) noexcept;
    virtual ~CListDataItem();

    // Stores or loads the record in the file layout. Loading keeps the row
    // fields (m_bChecked, m_nImage, m_nColorIndex) and, on a short or damaged
    // input, leaves this record as it was and returns false with the
    // archive's error flag set. Storing returns false on a write error.
    virtual bool Serialize(CArchive& ar);
    // Passes over one stored record as loading would read it, allocating
    // nothing; false, with the archive's error flag set, where loading fails.
    static bool Skip(CArchive& ar);

    // Takes nCount points of the three curves of a channel: per point curve
    // 0, 1 and 2 in that order, points in increasing order.
    bool SetCurves(int nChannel, const CurveGetter& get0, double dMax0, double dMin0,
                   const CurveGetter& get1, double dMax1, double dMin1,
                   const CurveGetter& get2, double dMax2, double dMin2, int nCount);
    // The same from a data source and its member getters, as the savers call
    // it with the measurement engine.
    template <class Source>
    bool SetCurves(int nChannel, Source& source,
                   double (Source::*get0)(int, int), double dMax0, double dMin0,
                   double (Source::*get1)(int, int), double dMax1, double dMin1,
                   double (Source::*get2)(int, int), double dMax2, double dMin2, int nCount)
    {
        return SetCurves(
            nChannel, [&source, get0](int c, int i) { return (source.*get0)(c, i); }, dMax0, dMin0,
            [&source, get1](int c, int i) { return (source.*get1)(c, i); }, dMax1, dMin1,
            [&source, get2](int c, int i) { return (source.*get2)(c, i); }, dMax2, dMin2, nCount);
    }

    int GetColorIndex() const { return m_nColorIndex; }
    void SetColorIndex(int n) { m_nColorIndex = n; }

    // The parameter block of measurements (types 0 and 4). ClearParams
    // allocates the block when needed and zeroes all 1024 bytes; the setters
    // allocate it too. Texts are cut to 15 and 7 code units plus the zero,
    // before a surrogate pair that the cut would split.
    void ClearParams();
    float GetDose() const;
    void SetDose(float dose);
    QString GetInducer() const;
    void SetInducer(const QString& s);
    QString GetUnit() const;
    void SetUnit(const QString& s);

    // Replaces the raw samples (type 4) with a copy of nCount values.
    void SetRawData(const uint16_t* p, int nCount);

    int32_t m_nType = 0;
    QString m_strName;
    QString m_strComment;
    int32_t m_nFrequency = 0;
    int32_t* m_pParams = nullptr;       // PARAM_WORDS words, or null
    QString m_strCalibration;
    QString m_strDate;
    RecordTime m_timeRecord;
    RecordTime m_timeCalibration;
    int32_t m_nModel = 0;
    int32_t m_nSerialNumber = 0;
    int32_t m_nChannel = 0;
    double* m_pMeanLevel = nullptr;     // curve 0, m_nPoints values
    double m_dMaxMeanLevel = 0;
    double m_dMinMeanLevel = 0;
    uint16_t* m_pDeviceRawData = nullptr; // type 4 only
    int32_t m_nRawCount = 0;
    double* m_pLightLevel = nullptr;    // curve 1
    double m_dMaxLightLevel = 0;
    double m_dMinLightLevel = 0;
    double* m_pMeanRadius = nullptr;    // curve 2
    double m_dMaxMeanRadius = 0;
    double m_dMinMeanRadius = 0;
    double m_dCheckLightLevel = 0;
    double m_dWaterLevel = 0;
    double m_dCheckMeanRadius = 0;
    int32_t m_bCalibrated = 0;
    int32_t m_nCheckPoint = 0;
    int32_t m_nPoints = 0;
    // Row fields of the record list; not stored in the file.
    int32_t m_bChecked = 0;
    int32_t m_nImage = 0;
    int32_t m_nColorIndex = 0;

private:
    void FreeData();
    void CopyFrom(const CListDataItem& src);
    void Swap(CListDataItem& other) noexcept;
    QString ParamText(int nOffset, int nUnits) const;
    void SetParamText(int nOffset, int nUnits, const QString& s);
};

} // namespace zorv
