#pragma once
// A record's characteristic values: extremes, maximum slopes and the values
// and slopes at one point of its light-transmission and mean-radius curves,
// and the per-record cache that keeps what they and the graphs are computed
// from while the record and the display stay as they are.
#include "records/listdataitem.h"
#include "plot/plotroutines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zorv {

// The points of a record that its graphs and values are taken from.
struct EvalRange {
    int nStart = 0;
    int nLength = 0;
    bool operator==(const EvalRange&) const = default;
};

// From point c - 1 on (c the check point, time 0 of the graphs) unless the
// whole record is asked for or c is not above 0; a negative c (only a damaged
// file has one) counts as 0. Empty (length 0) for a record without curves or
// whose start lies at or past its end; such a record has no range, curve,
// marker or value.
EvalRange EvaluationRange(const CListDataItem& r, bool bWholeRecord);

// The result block of CalcCurveParameters. Indexes count from the start of
// the evaluation range.
struct CurveParams {
    double dLightMax = 0;       // per cent when normalised
    int nLightMaxIndex = 0;
    double dLightMin = 0;       // never normalised
    int nLightMinIndex = 0;
    double dRadiusMax = 0;      // relative when normalised
    int nRadiusMaxIndex = 0;
    double dRadiusMin = 0;      // never normalised
    int nRadiusMinIndex = 0;
    double dLightMaxSlope = 0;  // raw units per point, times 60
    int nLightMaxSlopeIndex = 0;
    double dRadiusMaxSlope = 0;
    int nRadiusMaxSlopeIndex = 0;
    int nGivenIndex = 0;        // input: where the four values below are taken
    double dLightSlope = 0;     // raw units per point
    double dRadiusSlope = 0;
    double dLightValue = 0;     // per cent when normalised
    double dRadiusValue = 0;    // relative when normalised
    double dLightDivisor = 1.0; // (water - check level + 1e-5) / 100 when normalised
    double dRadiusDivisor = 1.0;
};

// Light level through one low-pass section and the light-weighted mean
// radius through another, from the evaluation start on; entries before it
// are not written. Each array holds the record's m_nPoints values.
void SmoothRecordCurves(const CListDataItem& r, int pps, bool bWholeRecord, double* pSmoothLight,
                        double* pSmoothRadius);

// Fills the result for the given index res->nGivenIndex; the two arrays are
// the caller's (m_nPoints each) and are written only with smoothing. False,
// with every value 0, when the record's evaluation range is empty; a given
// index outside the range gives values and slopes 0 at it.
bool CalcCurveParameters(const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise, bool bSmoothing,
                         int nHalfInterval, double* pSmoothLight, double* pSmoothRadius, CurveParams* res);

// Widest and narrowest of a set of values; values that are not finite are
// left out.
struct Extremes {
    double dMax = -HUGE_VAL;
    double dMin = HUGE_VAL;
    void Widen(double v)
    {
        if (!std::isfinite(v))
            return;
        dMax = std::max(dMax, v);
        dMin = std::min(dMin, v);
    }
    bool IsSet() const { return dMax >= dMin; }
};

// What the curve window, printing and the cursor compute again and again
// from a record: its smoothed curves, their extremes and maximum slopes, and
// the vertices of its drawn curves. Entries are found by display index and
// checked against the record they were made from (its curve arrays, point
// count and check point), so an entry never outlives its record's data. The
// owner clears it when the list, a record or a display switch changes, and
// tells it the selection: the selected records' entries are all kept, however
// many they are, and the others go once more than kMaxEntries are held.
class CRecordCurveCache {
public:
    // The curves of one record from one start point, smoothed at one point
    // rate or as stored.
    struct Series {
        int nStart = 0;
        int nLength = 0;
        int nPps = 4;
        bool bSmoothed = false;
        const double* pLight = nullptr;  // nLength values from the start
        const double* pRadius = nullptr;
        // ListViewItems::MinMax of both.
        double dLightMax = 0, dLightMin = 0, dRadiusMax = 0, dRadiusMin = 0;
        int nLightMax = 0, nLightMin = 0, nRadiusMax = 0, nRadiusMin = 0;
        // What the graph ranges widen by: with smoothing the stored values of
        // the start point and every smoothed value.
        Extremes rangeLight, rangeRadius;

        // The smoothed copies, left unset until written whole.
        std::unique_ptr<double[]> light, radius;
        struct MaxSlopes {
            double dLight = 0, dRadius = 0;
            int nLight = 0, nRadius = 0;
        };
        std::map<int, MaxSlopes> slopes;   // by half-window in points
    };

    // Everything a drawn curve's vertices depend on.
    struct VertexKey {
        int nKind = 0;
        bool bRawDisplay = false;
        bool bUnsmoothed = false;
        bool bMerged = false;
        bool bVector = false;
        CRectL rect;
        double dLower = 0, dUpper = 0;
        int nSpan = 0;
        int nOrdinal = 0;
        int nColorMode = 0;
        double dLevel1 = 0, dLevel2 = 0;
        EvalRange range;
        bool operator==(const VertexKey&) const = default;
    };

    static constexpr size_t kMaxEntries = 64;

    // Drops every entry; the selection stays.
    void Clear();
    int GetEntryCount() const { return int(m_entries.size()); }
    bool HasEntry(int nIndex) const { return m_entries.count(nIndex) != 0; }
    // The display indexes the curve window shows now; entries of other
    // records beyond kMaxEntries are dropped at once.
    void SetSelection(std::vector<int> rows);

    // The series of the record shown at nIndex. Null when its evaluation
    // range is empty. On a miss it keeps made, when given, instead of
    // making the series.
    const Series* GetSeries(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord, bool bSmoothed,
                            std::unique_ptr<Series> made = nullptr);
    // The kept series, or null.
    const Series* FindSeries(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord, bool bSmoothed);
    // The series GetSeries keeps, made apart from any cache: several records'
    // can be made at once. Null when the evaluation range is empty.
    static std::unique_ptr<Series> MakeSeries(const CListDataItem& r, int pps, bool bWholeRecord, bool bSmoothed);
    // The maximum slopes of a half-window of w points, kept in the series.
    static void AddMaxSlopes(Series& s, int w);
    // Cached form of CalcCurveParameters with the same results; only the
    // values and slopes at the given index are computed per call.
    bool CalcCurveParameters(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise,
                             bool bSmoothing, int nHalfInterval, CurveParams* res);
    // The kept vertices of a drawn curve, or null.
    const CurveVertices* FindVertices(int nIndex, const CListDataItem& r, const VertexKey& key)
    {
        Entry& e = EntryFor(nIndex, r);
        for (auto& v : e.vertices)
            if (v.first == key)
                return &v.second;
        return nullptr;
    }
    // The merged vertices of a drawn curve; make() builds them on a miss.
    template <class Make>
    const CurveVertices& GetVertices(int nIndex, const CListDataItem& r, const VertexKey& key, Make make)
    {
        Entry& e = EntryFor(nIndex, r);
        for (auto& v : e.vertices)
            if (v.first == key)
                return v.second;
        if (e.vertices.size() >= kMaxVertexSets)
            e.vertices.erase(e.vertices.begin());
        e.vertices.emplace_back(key, make());
        return e.vertices.back().second;
    }
    // The record's raw samples as points (RawSamplesToPoints), kept.
    void GetRawPoints(int nIndex, const CListDataItem& r, const std::vector<double>*& light,
                      const std::vector<double>*& radius);

private:
    static constexpr size_t kMaxVertexSets = 8;
    static constexpr size_t kMaxSeries = 4;

    struct Entry {
        const double* pLight = nullptr;
        const double* pRadius = nullptr;
        const uint16_t* pRaw = nullptr;
        int nPoints = 0;
        int nCheckPoint = 0;
        int nRawCount = 0;
        std::vector<std::unique_ptr<Series>> series;
        bool bRawPoints = false;
        std::vector<double> rawLight, rawRadius;
        std::vector<std::pair<VertexKey, CurveVertices>> vertices;
    };
    Entry& EntryFor(int nIndex, const CListDataItem& r);
    bool IsSelected(int nIndex) const;
    // Drops entries outside the selection until at most nKeep are held.
    void DropUnselected(size_t nKeep);

    std::unordered_map<int, Entry> m_entries;
    std::vector<int> m_arrSelection; // sorted
};

} // namespace zorv
