/*
 * Computes the parameters of a record's curves over its evaluation range: extremes, maximum
 * slopes, values and slopes at a given point, and optional normalisation. The smoothing filter
 * computes light-weighted radius as a running ratio. CalcCurveParameters works on a record
 * directly. CRecordCurveCache keeps, for each display index, the smoothed or raw series and the
 * maximum slopes for each slope width. An entry is reset whenever the record's data pointers or
 * counts change. Entries beyond kMaxEntries are dropped, except those of selected rows, so
 * SetSelection should be called before painting the selection.
 */
#include "plot/curveparams.h"

#include "lib/filters.h"
#include "records/listviewitems.h"

#include <algorithm>

namespace zorv {
namespace {

// Smoothed light level and light-weighted mean radius of points s .. s+len-1
// into sl[0 ..] and sr[0 ..], the sections primed on point s; each point's
// two values also go to take(i, light, radius).
template <class Take>
void SmoothRange(const double* light, const double* radius, int s, int len, int pps, double* sl, double* sr,
                 Take take)
{
    // The rate is held at 1 or more so the filter design and the priming length stay positive.
    const int fs = std::max(1, pps);
    CBiquad A, B;
    A.DesignLowPass(fs, 0.12, 0);
    B.DesignLowPass(fs, 0.12, 0);
    // The filters are primed on the first point for 10 × fs samples, so they start settled at that
    // level instead of rising from zero. sl[0] and sr[0] are only scratch here; the main loop
    // overwrites them.
    for (int k = 0; k < 10 * fs; ++k) {
        sl[0] = A.ProcessSample(light[s]);
        // Radius is filtered weighted by light and then divided by filtered light. With light 2
        // and radius 3 held constant, the result is 6 / 2 = 3.
        sr[0] = B.ProcessSample(radius[s] * light[s]) / sl[0];
    }
    for (int i = 0; i < len; ++i) {
        const double l = A.ProcessSample(light[s + i]);
        const double r = B.ProcessSample(radius[s + i] * light[s + i]) / l;
        sl[i] = l;
        sr[i] = r;
        // take() sees each point's smoothed values as they are produced, letting callers find
        // extremes without a second pass.
        take(i, l, r);
    }
}

void SmoothRange(const double* light, const double* radius, int s, int len, int pps, double* sl, double* sr)
{
    SmoothRange(light, radius, s, len, pps, sl, sr, [](int, double, double) {});
}

// ListViewItems::MinMax taken one value at a time.
struct MinMaxOf {
    double dMax = 0, dMin = 0;
    int nMax = 0, nMin = 0;
    void Take(int i, double v)
    {
        // The first value sets both extremes. The strict comparisons keep the earliest index when
        // values tie.
        if (i == 0)
            dMax = dMin = v;
        if (v > dMax) {
            dMax = v;
            nMax = i;
        }
        if (v < dMin) {
            dMin = v;
            nMin = i;
        }
    }
};

using MaxSlopes = CRecordCurveCache::Series::MaxSlopes;

MaxSlopes MaxSlopesOf(const double* light, const double* radius, int n, int w)
{
    MaxSlopes m;
    ListViewItems::MaxSlope(light, n, w, m.dLight, &m.nLight);
    ListViewItems::MaxSlope(radius, n, w, m.dRadius, &m.nRadius);
    return m;
}

// The result from the curves' extremes and maximum slopes, with the values and
// slopes at the given index taken from the curves themselves.
void Finish(const CListDataItem& r, const double* light, const double* radius, int n, int w, bool bNormalise,
            double dLightMax, int nLightMax, double dLightMin, int nLightMin, double dRadiusMax, int nRadiusMax,
            double dRadiusMin, int nRadiusMin, const MaxSlopes& m, CurveParams* res)
{
    res->dLightMaxSlope = m.dLight;
    res->nLightMaxSlopeIndex = m.nLight;
    res->dRadiusMaxSlope = m.dRadius;
    res->nRadiusMaxSlopeIndex = m.nRadius;
    res->dRadiusMax = dRadiusMax;
    res->nRadiusMaxIndex = nRadiusMax;
    res->dRadiusMin = dRadiusMin;
    res->nRadiusMinIndex = nRadiusMin;
    res->dLightMax = dLightMax;
    res->nLightMaxIndex = nLightMax;
    res->dLightMin = dLightMin;
    res->nLightMinIndex = nLightMin;
    // The given index counts from the evaluation start, like n.
    const int g = res->nGivenIndex;
    if (g >= 0 && g < n) {
        res->dLightSlope = ListViewItems::Slope(light, n, g, w);
        res->dRadiusSlope = ListViewItems::Slope(radius, n, g, w);
        res->dLightValue = light[g];
        res->dRadiusValue = radius[g];
    } else {
        // An index outside the range gives zero values and slopes, not an error.
        res->dLightSlope = res->dRadiusSlope = res->dLightValue = res->dRadiusValue = 0;
    }
    res->dLightDivisor = res->dRadiusDivisor = 1.0;
    if (bNormalise) {
        // Light becomes a percentage from the check level (0) to the water level (100). With water
        // level 80, check level 20 and light 50: divisor about 0.6, so the result is about 50 %.
        // The 1e-5 keeps the divisor non-zero when the levels are equal.
        res->dLightDivisor = (r.m_dWaterLevel - r.m_dCheckLightLevel + 1e-5) / 100;
        res->dRadiusDivisor = r.m_dCheckMeanRadius + 1e-5;
        res->dLightValue = (res->dLightValue - r.m_dCheckLightLevel) / res->dLightDivisor;
        res->dRadiusValue = res->dRadiusValue / res->dRadiusDivisor;
        // Only values and maxima are normalised; minima and slopes keep raw units.
        res->dLightMax = (res->dLightMax - r.m_dCheckLightLevel) / res->dLightDivisor;
        res->dRadiusMax = res->dRadiusMax / res->dRadiusDivisor;
    }
}

void ClearResult(const CListDataItem& r, bool bNormalise, CurveParams* res)
{
    const int g = res->nGivenIndex;
    *res = CurveParams();
    res->nGivenIndex = g;
    // The divisors match those Finish would set, so they are valid even for an empty range.
    if (bNormalise) {
        res->dLightDivisor = (r.m_dWaterLevel - r.m_dCheckLightLevel + 1e-5) / 100;
        res->dRadiusDivisor = r.m_dCheckMeanRadius + 1e-5;
    }
}

} // namespace

EvalRange EvaluationRange(const CListDataItem& r, bool bWholeRecord)
{
    const int n = r.m_nPoints;
    if (n <= 0 || !r.m_pLightLevel || !r.m_pMeanRadius)
        return {};
    // A negative check point counts as 0, which means the whole record.
    const int c = std::max(0, int(r.m_nCheckPoint));
    if (bWholeRecord || c == 0)
        return {0, n};
    // The check point is counted from 1. With n = 100 and check point 21 the range is {20, 80}; a
    // check point past the end gives an empty range.
    if (c - 1 >= n)
        return {};
    return {c - 1, n - (c - 1)};
}

void SmoothRecordCurves(const CListDataItem& r, int pps, bool bWholeRecord, double* pSmoothLight,
                        double* pSmoothRadius)
{
    const EvalRange e = EvaluationRange(r, bWholeRecord);
    if (e.nLength < 1 || !pSmoothLight || !pSmoothRadius)
        return;
    // Output is written at the record's own offsets; entries outside the range are left untouched.
    SmoothRange(r.m_pLightLevel, r.m_pMeanRadius, e.nStart, e.nLength, pps, pSmoothLight + e.nStart,
                pSmoothRadius + e.nStart);
}

bool CalcCurveParameters(const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise, bool bSmoothing,
                         int nHalfInterval, double* pSmoothLight, double* pSmoothRadius, CurveParams* res)
{
    if (!res)
        return false;
    const EvalRange e = EvaluationRange(r, bWholeRecord);
    if (e.nLength < 1) {
        ClearResult(r, bNormalise, res);
        return false;
    }
    const double* light = r.m_pLightLevel;
    const double* radius = r.m_pMeanRadius;
    std::vector<double> ownLight, ownRadius;
    if (bSmoothing) {
        // Fallback buffers span the whole record, because smoothing writes at the range's offset
        // within it.
        if (!pSmoothLight || !pSmoothRadius) {
            ownLight.resize(size_t(r.m_nPoints));
            ownRadius.resize(size_t(r.m_nPoints));
            pSmoothLight = ownLight.data();
            pSmoothRadius = ownRadius.data();
        }
        SmoothRecordCurves(r, pps, bWholeRecord, pSmoothLight, pSmoothRadius);
        light = pSmoothLight;
        radius = pSmoothRadius;
    }
    light += e.nStart;
    radius += e.nStart;
    const int n = e.nLength;
    // Slope half-width in points: 10 seconds at 4 points per second gives 40.
    const int w = nHalfInterval * pps;
    const MaxSlopes m = MaxSlopesOf(light, radius, n, w);
    double rMax, rMin, lMax, lMin;
    int nRMax, nRMin, nLMax, nLMin;
    ListViewItems::MinMax(radius, n, rMax, nRMax, rMin, nRMin);
    ListViewItems::MinMax(light, n, lMax, nLMax, lMin, nLMin);
    Finish(r, light, radius, n, w, bNormalise, lMax, nLMax, lMin, nLMin, rMax, nRMax, rMin, nRMin, m, res);
    return true;
}

void CRecordCurveCache::Clear() { m_entries.clear(); }

void CRecordCurveCache::SetSelection(std::vector<int> rows)
{
    // Sorted, so IsSelected can use a binary search.
    std::sort(rows.begin(), rows.end());
    m_arrSelection = std::move(rows);
    DropUnselected(kMaxEntries);
}

bool CRecordCurveCache::IsSelected(int nIndex) const
{
    return std::binary_search(m_arrSelection.begin(), m_arrSelection.end(), nIndex);
}

void CRecordCurveCache::DropUnselected(size_t nKeep)
{
    // Walks entries in key order, erasing unselected ones until at most nKeep are left. Selected
    // entries are never erased, so the size may stay above nKeep.
    for (auto it = m_entries.begin(); it != m_entries.end() && m_entries.size() > nKeep;)
        it = IsSelected(it->first) ? std::next(it) : m_entries.erase(it);
}

CRecordCurveCache::Entry& CRecordCurveCache::EntryFor(int nIndex, const CListDataItem& r)
{
    auto it = m_entries.find(nIndex);
    // Every paint asks for each selected record: those stay, whatever their
    // number, or a paint would compute them all again.
    if (it == m_entries.end() && m_entries.size() >= kMaxEntries)
        DropUnselected(kMaxEntries - 1);
    Entry& e = it != m_entries.end() ? it->second : m_entries[nIndex];
    // A changed data pointer or count, or a newly created empty entry, discards all cached series,
    // slopes and raw points for that index.
    if (e.pLight != r.m_pLightLevel || e.pRadius != r.m_pMeanRadius || e.pRaw != r.m_pDeviceRawData ||
        e.nPoints != r.m_nPoints || e.nCheckPoint != r.m_nCheckPoint || e.nRawCount != r.m_nRawCount ||
        (e.series.empty() && e.vertices.empty() && !e.bRawPoints)) {
        e = Entry();
        e.pLight = r.m_pLightLevel;
        e.pRadius = r.m_pMeanRadius;
        e.pRaw = r.m_pDeviceRawData;
        e.nPoints = r.m_nPoints;
        e.nCheckPoint = r.m_nCheckPoint;
        e.nRawCount = r.m_nRawCount;
    }
    return e;
}

std::unique_ptr<CRecordCurveCache::Series> CRecordCurveCache::MakeSeries(const CListDataItem& r, int pps,
                                                                         bool bWholeRecord, bool bSmoothed)
{
    const EvalRange range = EvaluationRange(r, bWholeRecord);
    if (range.nLength < 1)
        return nullptr;
    auto s = std::make_unique<Series>();
    s->nStart = range.nStart;
    s->nLength = range.nLength;
    s->nPps = pps;
    s->bSmoothed = bSmoothed;
    const int n = range.nLength;
    if (bSmoothed) {
        // Smoothed copies start at index 0 of the evaluation range, not at the record's offset.
        s->light = std::make_unique_for_overwrite<double[]>(size_t(n));
        s->radius = std::make_unique_for_overwrite<double[]>(size_t(n));
        // The ranges also include the raw first point, not just smoothed values.
        s->rangeLight.Widen(r.m_pLightLevel[range.nStart]);
        s->rangeRadius.Widen(r.m_pMeanRadius[range.nStart]);
        // The extremes in the same pass as the smoothing.
        MinMaxOf l, rr;
        Extremes& el = s->rangeLight;
        Extremes& er = s->rangeRadius;
        SmoothRange(r.m_pLightLevel, r.m_pMeanRadius, range.nStart, n, pps, s->light.get(), s->radius.get(),
                    [&](int i, double vl, double vr) {
                        el.Widen(vl);
                        er.Widen(vr);
                        l.Take(i, vl);
                        rr.Take(i, vr);
                    });
        s->pLight = s->light.get();
        s->pRadius = s->radius.get();
        s->dLightMax = l.dMax;
        s->nLightMax = l.nMax;
        s->dLightMin = l.dMin;
        s->nLightMin = l.nMin;
        s->dRadiusMax = rr.dMax;
        s->nRadiusMax = rr.nMax;
        s->dRadiusMin = rr.dMin;
        s->nRadiusMin = rr.nMin;
    } else {
        // Unsmoothed series point straight into the record's arrays, so they stay valid only while
        // the record's data does; EntryFor resets entries whose pointers changed.
        s->pLight = r.m_pLightLevel + range.nStart;
        s->pRadius = r.m_pMeanRadius + range.nStart;
        ListViewItems::MinMax(s->pRadius, n, s->dRadiusMax, s->nRadiusMax, s->dRadiusMin, s->nRadiusMin);
        ListViewItems::MinMax(s->pLight, n, s->dLightMax, s->nLightMax, s->dLightMin, s->nLightMin);
    }
    return s;
}

void CRecordCurveCache::AddMaxSlopes(Series& s, int w)
{
    // Computed once per slope width and kept for later calls.
    if (s.slopes.find(w) == s.slopes.end())
        s.slopes.emplace(w, MaxSlopesOf(s.pLight, s.pRadius, s.nLength, w));
}

const CRecordCurveCache::Series* CRecordCurveCache::FindSeries(int nIndex, const CListDataItem& r, int pps,
                                                               bool bWholeRecord, bool bSmoothed)
{
    const EvalRange range = EvaluationRange(r, bWholeRecord);
    if (range.nLength < 1)
        return nullptr;
    Entry& e = EntryFor(nIndex, r);
    for (const auto& s : e.series)
        if (s->nStart == range.nStart && s->nLength == range.nLength && s->bSmoothed == bSmoothed &&
            (!bSmoothed || s->nPps == pps))
            return s.get();
    return nullptr;
}

const CRecordCurveCache::Series* CRecordCurveCache::GetSeries(int nIndex, const CListDataItem& r, int pps,
                                                              bool bWholeRecord, bool bSmoothed,
                                                              std::unique_ptr<Series> made)
{
    if (const Series* s = FindSeries(nIndex, r, pps, bWholeRecord, bSmoothed))
        return s;
    // A caller may pass a ready series instead of having one built here.
    std::unique_ptr<Series> s = made ? std::move(made) : MakeSeries(r, pps, bWholeRecord, bSmoothed);
    if (!s)
        return nullptr;
    Entry& e = EntryFor(nIndex, r);
    if (e.series.size() >= kMaxSeries)
        e.series.erase(e.series.begin());
    e.series.push_back(std::move(s));
    return e.series.back().get();
}

bool CRecordCurveCache::CalcCurveParameters(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord,
                                            bool bNormalise, bool bSmoothing, int nHalfInterval, CurveParams* res)
{
    if (!res)
        return false;
    // The series belongs to this cache; the const is removed only so slopes can be added to it.
    auto* s = const_cast<Series*>(GetSeries(nIndex, r, pps, bWholeRecord, bSmoothing));
    if (!s) {
        ClearResult(r, bNormalise, res);
        return false;
    }
    const int w = nHalfInterval * pps;
    AddMaxSlopes(*s, w);
    Finish(r, s->pLight, s->pRadius, s->nLength, w, bNormalise, s->dLightMax, s->nLightMax, s->dLightMin,
           s->nLightMin, s->dRadiusMax, s->nRadiusMax, s->dRadiusMin, s->nRadiusMin, s->slopes.at(w), res);
    return true;
}

void CRecordCurveCache::GetRawPoints(int nIndex, const CListDataItem& r, const std::vector<double>*& light,
                                     const std::vector<double>*& radius)
{
    Entry& e = EntryFor(nIndex, r);
    // Raw samples are converted once per entry, and again only after EntryFor resets it.
    if (!e.bRawPoints) {
        RawSamplesToPoints(r.m_pDeviceRawData, r.m_nRawCount, e.rawLight, e.rawRadius);
        e.bRawPoints = true;
    }
    light = &e.rawLight;
    radius = &e.rawRadius;
}

} // namespace zorv
