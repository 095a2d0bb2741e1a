/*
 * Draws one graph of light-level or mean-radius curves for a single record or a list of records.
 * The order is fixed: axis ranges come from the records, then the norm band, the norm markers and
 * the axes are drawn, and then each curve with its norm values. Smoothed series and curve vertices
 * are kept in a CRecordCurveCache, which is either the one the state supplies or this painter's
 * own; literal mode bypasses that cache and draws straight from the record. For lists with enough
 * points, series and vertices are first computed on several threads into detached objects, and
 * only the calling thread stores them into the cache. The whole drawing holds g_csRecords.
 */
#include "plot/graphpainter.h"

#include "records/listviewitems.h"
#include "records/recordslock.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

namespace zorv {
namespace {

// Doses match when they differ by less than this.
constexpr double kDoseTolerance = 0.001;

// Returns the first limit entry whose dose lies within kDoseTolerance of the given dose; with no
// state there is no entry. For example, a dose of 2.0004 matches an entry of 2.0, but 2.002 does
// not.
const NormLimit* FindNormEntry(double dose, const GraphState* pState)
{
    if (!pState)
        return nullptr;
    for (const NormLimit& e : pState->arrNormLimits)
        if (std::fabs(e.dose - dose) < kDoseTolerance)
            return &e;
    return nullptr;
}

void ClearShowFlags(NormLimit& n)
{
    // Only the show flags are reset; the band's limit values and dose stay as they were, so
    // callers test the flags before using the limits.
    n.bShowLightCnt = n.bShowMeanRds = n.bShowLightCntMax = n.bShowMeanRdsMax = n.bShowNormValue = 0;
}

// Widens a range by a value; values that are not finite are left out.
void WidenMax(double* p, double v)
{
    if (std::isfinite(v))
        *p = std::max(*p, v);
}
void WidenMin(double* p, double v)
{
    if (std::isfinite(v))
        *p = std::min(*p, v);
}

// One axis range from data: to zero, widened by a quarter, stepped.
void StepRange(double& mx, double& mn)
{
    // Clamping to zero first makes every axis include 0, even when all the data lie on one side of
    // it.
    mx = std::max(mx, 0.0);
    mn = std::min(mn, 0.0);
    // Worked example: mx 8 and mn -2 give middle 3 and half 5, so the range widens to 9.25 and
    // -3.25. The span of 12.5 selects step 10, so mx becomes 10 and mn becomes -10.
    const double middle = (mx + mn) / 2, half = (mx - mn) / 2;
    mx = middle + 1.25 * half;
    mn = middle - 1.25 * half;
    const double span = mx - mn;
    // The step is 1 for spans up to 10, 10 for spans up to 100, and 100 beyond that; the bounds
    // then move one whole step outwards from the truncated quotient.
    const double step = span <= 10 ? 1 : (span <= 100 ? 10 : 100);
    mx = step * (std::trunc(mx / step) + 1);
    mn = step * (std::trunc(mn / step) - 1);
}

// Device units per merged column of a curve, 0 for no merging: a raster's
// pixel; on vector output (printers, PDF) one dot, or 1/600 inch on finer
// devices, and one unit of an SVG; so that a day's record prints and exports
// as a few vertices per column, not as every point. Finer devices get the
// curve laid out on a grid of that size.
double MergeColumnWidth(const QPainter& dc)
{
    const QPaintDevice* d = dc.device();
    const QPaintEngine* e = dc.paintEngine();
    // Without a device or an engine, nothing is merged.
    if (!d || !e)
        return 0;
    const QTransform t = dc.combinedTransform();
    // Merging relies on whole device units per column, so any scaling, rotation or fractional
    // translation turns merging off.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return 0;
    // Raster targets merge one pixel per column; printers fall through to the resolution rule
    // below even when MergesPixelColumns accepts them.
    if (MergesPixelColumns(dc) && d->devType() != QInternal::Printer)
        return 1;
    if (e->type() == QPaintEngine::SVG)
        return 1;
    // For example, a 1200 dpi printer gets 2 device units per column, and a 300 dpi device gets 1.
    return std::max(1.0, d->logicalDpiX() / 600.0);
}

// PDF, printers and SVG stroke each path as the union of its lines, where
// raster painting sets pixels line by line.
bool IsVectorDevice(const QPainter& dc)
{
    const QPaintDevice* d = dc.device();
    const QPaintEngine* e = dc.paintEngine();
    if (!d || !e)
        return false;
    return d->devType() == QInternal::Printer || e->type() == QPaintEngine::Pdf || e->type() == QPaintEngine::SVG;
}

// The rectangle in which a curve's vertices are built: on a grid of dColumn
// device units square, in grid units from 0.
CRectL ColumnRect(const CRectL& R, double dColumn)
{
    // With columns of one unit or less, the device rectangle itself is the grid.
    if (dColumn <= 1)
        return R;
    // For example, a rectangle 2000 units wide with dColumn 2 gives a grid 1000 columns wide; each
    // side is at least 1, so the divisions in PlaceColumns never divide by zero.
    return {0, 0, std::max(1, int(std::lround(R.Width() / dColumn))),
            std::max(1, int(std::lround(R.Height() / dColumn)))};
}

// Vertices built in the grid rectangle C, placed in the device's R.
CurveVertices PlaceColumns(const CurveVertices& v, const CRectL& C, const CRectL& R)
{
    CurveVertices out = v;
    auto place = [&](QPoint& pt) {
        // The widths are multiplied in 64 bits before dividing. For example, grid x 500 in a grid
        // 1000 wide, placed in R with left 100 and width 2000, lands at 1100.
        pt = QPoint(int(R.left + int64_t(pt.x()) * R.Width() / C.Width()),
                    int(R.top + int64_t(pt.y() - C.top) * R.Height() / C.Height()));
    };
    for (auto& poly : out.polylines)
        for (QPoint& pt : poly)
            place(pt);
    // Labels are moved with the same mapping so that they stay beside their curve.
    for (PlotText& t : out.labels)
        place(t.pt);
    return out;
}

} // namespace

CGraphPainter::CGraphPainter(GraphState state) : m_state(std::move(state)) {}

// A cache handed in through the state is shared with its other users; otherwise the painter's own
// cache is used.
CRecordCurveCache& CGraphPainter::Cache() { return m_state.pCache ? *m_state.pCache : m_ownCache; }

bool CGraphPainter::CalcCurveParametersIn(CRecordCurveCache* pCache, int nIndex, const CListDataItem& r, int pps,
                                          bool bWholeRecord, bool bNormalise, bool bSmoothing, int nHalfInterval,
                                          CurveParams* res)
{
    // With no cache, the free function computes everything afresh and without smoothing buffers.
    if (!pCache)
        return CalcCurveParameters(r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval, nullptr, nullptr,
                                   res);
    return pCache->CalcCurveParameters(nIndex, r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval, res);
}

bool CGraphPainter::CalcCurveParametersAt(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord,
                                          bool bNormalise, bool bSmoothing, int nHalfInterval, CurveParams* res)
{
    // Literal mode never reads or fills the cache.
    return CalcCurveParametersIn(m_state.bLiteral ? nullptr : &Cache(), nIndex, r, pps, bWholeRecord, bNormalise,
                                 bSmoothing, nHalfInterval, res);
}

void CNormBand::SetColor(const GraphState* pState)
{
    if (pState)
        m_crColor = pState->crNormLimits;
}

void CNormBand::SetFromRecord(const CListDataItem* r, const GraphState* pState)
{
    // Only measurement records take part in norms; any other record clears the show flags.
    if (!r || r->m_nType != RECORD_MEASUREMENT) {
        ClearShowFlags(*this);
        return;
    }
    // Only the NormLimit part of the band is overwritten, so the band's other members keep their
    // values.
    if (const NormLimit* e = FindNormEntry(r->GetDose(), pState))
        static_cast<NormLimit&>(*this) = *e;
    else
        ClearShowFlags(*this);
    // The colour is taken from the state whether or not an entry was found.
    SetColor(pState);
}

void CNormBand::SetFromDose(const float* pDose, const GraphState* pState)
{
    if (!pDose) {
        ClearShowFlags(*this);
        return;
    }
    if (const NormLimit* e = FindNormEntry(*pDose, pState))
        static_cast<NormLimit&>(*this) = *e;
    else
        ClearShowFlags(*this);
    SetColor(pState);
}

bool CNormBand::SetFromIndexList(const std::vector<int>* pIndexes, const ListViewItems* pItems,
                                 const GraphState* pState)
{
    // An empty or absent list counts as valid.
    m_bValid = 1;
    if (!pIndexes || pIndexes->empty())
        return true;
    double first = 0;
    for (size_t k = 0; k < pIndexes->size(); ++k) {
        const CListDataItem* r = pItems ? pItems->GetAt((*pIndexes)[k]) : nullptr;
        const double dose = r ? r->GetDose() : 0;
        if (k == 0)
            first = dose;
        // The band is invalid as soon as one record is missing, is not a measurement, has no norm
        // entry, or has a dose more than kDoseTolerance away from the first record's dose.
        if (!r || r->m_nType != RECORD_MEASUREMENT || !FindNormEntry(dose, pState) ||
            std::fabs(dose - first) > kDoseTolerance) {
            m_bValid = 0;
            break;
        }
    }
    return m_bValid != 0;
}

void CGraphPainter::AdjustRanges(double& lmax, double& lmin, double& rmax, double& rmin, bool bShow100Calibrated)
{
    // The light minimum is stepped in a copy. The stepped value replaces the data minimum only
    // when it is not negative; otherwise the data minimum is kept, capped at 0.
    double mn = lmin;
    StepRange(lmax, mn);
    if (mn >= 0)
        lmin = mn;
    lmin = std::min(lmin, 0.0);
    // The radius range is stepped in place, but its lower bound is then forced to 0 at the end.
    StepRange(rmax, rmin);
    // When calibrated full-scale display is requested, the axes reach at least 100 for light and 4
    // for radius.
    if (bShow100Calibrated) {
        lmax = std::max(lmax, 100.0);
        rmax = std::max(rmax, 4.0);
    }
    rmin = 0;
}

void CGraphPainter::AdjustRanges(double* pLightMax, double* pLightMin, double* pRadiusMax, double* pRadiusMin) const
{
    // Uncalibrated data never get the forced 100 and 4 bounds.
    const bool b100 = m_state.bShow100 && !m_state.bUncalibrated;
    AdjustRanges(*pLightMax, *pLightMin, *pRadiusMax, *pRadiusMin, b100);
}

void CGraphPainter::UpdateRecordRange(int i, ListViewItems* pItems, double* pLightMax, double* pLightMin,
                                   double* pRadiusMax, double* pRadiusMin, int* pPoints, int nMode)
{
    const CListDataItem* r = pItems ? pItems->GetAt(i) : nullptr;
    if (!r)
        return;
    const bool bWhole = nMode == RANGE_WHOLE;
    const EvalRange e = EvaluationRange(*r, bWhole);
    // A record with an empty evaluation range leaves every range and the point count unchanged.
    if (e.nLength < 1)
        return;
    *pPoints = std::max(*pPoints, e.nLength);

    double lMax = r->m_dMaxLightLevel, lMin = r->m_dMinLightLevel;
    double rMax = r->m_dMaxMeanRadius, rMin = r->m_dMinMeanRadius;
    // Smoothed ranges are read from the series at 4 points per second. The series always has a
    // value here, because its evaluation range was just found to be non-empty.
    if (m_state.bSmoothing && !m_state.bImported) {
        // The smoothed curves from the start, beginning with the stored
        // values of the start point.
        CRecordCurveCache literal;
        // In literal mode a temporary cache computes the series and is dropped on return, so the
        // shared cache is never touched.
        CRecordCurveCache& cache = m_state.bLiteral ? literal : Cache();
        const CRecordCurveCache::Series* s = cache.GetSeries(i, *r, 4, bWhole, true);
        lMax = s->rangeLight.dMax;
        lMin = s->rangeLight.dMin;
        rMax = s->rangeRadius.dMax;
        rMin = s->rangeRadius.dMin;
    }
    // Normalised modes turn light into per cent between the check level and the water level. For
    // example, check 20, water 220 and value 120 give about 50. Radius becomes a ratio to the
    // check radius; the 1e-5 keeps both divisors from being zero.
    if (nMode != RANGE_RAW && nMode != RANGE_WHOLE) {
        const double lightDiv = r->m_dWaterLevel - r->m_dCheckLightLevel + 1e-5;
        lMax = (lMax - r->m_dCheckLightLevel) / lightDiv * 100;
        lMin = (lMin - r->m_dCheckLightLevel) / lightDiv * 100;
        rMax = rMax / (r->m_dCheckMeanRadius + 1e-5);
        rMin = rMin / (r->m_dCheckMeanRadius + 1e-5);
    }
    // Values that are not finite, such as those from a series with no values, leave the ranges
    // unchanged.
    WidenMax(pLightMax, lMax);
    WidenMin(pLightMin, lMin);
    WidenMax(pRadiusMax, rMax);
    WidenMin(pRadiusMin, rMin);
}

void CGraphPainter::CalcRangesOfIndexList(const std::vector<int>* pIndexes, ListViewItems* pItems, double* pLightMax,
                                       double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints,
                                       int nMode)
{
    if (pIndexes)
        for (int i : *pIndexes)
            UpdateRecordRange(i, pItems, pLightMax, pLightMin, pRadiusMax, pRadiusMin, pPoints, nMode);
    // The stepping runs once, after every record has widened the raw ranges.
    AdjustRanges(pLightMax, pLightMin, pRadiusMax, pRadiusMin);
}

namespace {

// The value axis of a graph: up its left edge.
AxisDrawParams ValueAxisOf(const CRectL* R, double dLower, double dUpper, int nLabelKind)
{
    AxisDrawParams a;
    // Both ends lie on the left edge, running from the bottom upwards.
    a.ptStart = {R->left, R->bottom};
    a.ptEnd = {R->left, R->top};
    a.pGraphRect = R;
    a.nTickLength = 5;
    a.nLabelKind = nLabelKind;
    a.dUpper = dUpper;
    a.dLower = dLower;
    return a;
}

} // namespace

void CGraphPainter::DrawAxes(QPainter* dc, const CRectL* R, double dLower, double dUpper, int nSeconds, int nLabelKind,
                          int nStartOffset)
{
    // A zero time span, for example fewer points than one second's worth, draws no axes.
    if (!dc || !R || nSeconds == 0)
        return;
    AxisDrawParams time = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    // The time axis reuses the value axis settings but runs along the bottom edge.
    time.ptEnd = {R->right, R->bottom};
    time.nSpan = nSeconds;
    time.nStartOffset = nStartOffset;
    DrawRecordTimeAxis(dc, &time);
    const AxisDrawParams value = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    DrawValueAxis(dc, &value);
}

void CGraphPainter::DrawNormBand(QPainter* dc, const CRectL* R, double dLower, double dUpper, int nSeconds,
                              double dBandLow, double dBandHigh, int nLabelKind, COLORREF colour)
{
    // A zero time span draws no band either.
    if (!dc || !R || nSeconds == 0)
        return;
    const AxisDrawParams a = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    DrawValueAxisWithBand(dc, &a, &dBandLow, &dBandHigh, colour);
}

namespace {

// What a record's curve is drawn from.
struct RecordCurve {
    const CListDataItem* pRecord = nullptr;
    // The device version is used for literal drawing and for raw samples; the grid version is the
    // one whose vertices are built and kept.
    CurveDrawParams p; // on the device
    CurveDrawParams c; // on the grid of merged columns
    CRecordCurveCache::VertexKey key;
    double dColumn = 0;
    bool bMerge = false;
    bool bVector = false; // merged for a device that strokes paths whole
    bool bWhole = false;
};

// False when the record has no curve to draw.
bool RecordCurveOf(const QPainter& dc, ListViewItems* pItems, int i, int nGraph, const CRectL* R, double dLower,
                   double dUpper, int nPoints, int nKind, int nColorMode, int nOrdinal, bool bSmoothing,
                   RecordCurve& out)
{
    double *c0, *c1, *c2;
    double mx0, mn0, mx1, mn1, mx2, mn2;
    int n = 0;
    // Fails when the list has no curves for this display index.
    if (!R || !pItems || !pItems->GetItemCurves(i, c0, mx0, mn0, c1, mx1, mn1, c2, mx2, mn2, n))
        return false;
    const CListDataItem& r = *pItems->GetAt(i);
    out.pRecord = &r;
    CurveDrawParams& p = out.p;
    p = CurveDrawParams();
    p.pLightLevel = c1;
    p.pMeanRadius = c2;
    // Graph 0 is the light graph, with check and water levels as reference lines; any other value
    // gives the radius graph, which has only the check radius.
    if (nGraph == 0) {
        p.dLevel1 = r.m_dCheckLightLevel;
        p.dLevel2 = r.m_dWaterLevel;
        p.dUpperBound = mx1;
        p.dLowerBound = mn1;
    } else {
        p.dLevel1 = r.m_dCheckMeanRadius;
        p.dUpperBound = mx2;
        p.dLowerBound = mn2;
    }
    p.dFirstX = 0;
    p.rect = *R;
    p.nSpan = nPoints;
    // The span mode and range mode 3 tie the x axis to nSpan and the y axis to
    // dRangeLower..dRangeUpper, so that every record in a list shares the same axes.
    p.nXSpanMode = 3;
    p.nRangeMode = 3;
    p.dRangeUpper = dUpper;
    p.dRangeLower = dLower;
    p.bRaw = bSmoothing ? 0 : 1;
    p.nColorMode = nColorMode;
    p.nOrdinal = nOrdinal;

    out.bWhole = nKind == CURVE_LIGHT_WHOLE || nKind == CURVE_RADIUS_WHOLE;
    // A whole-record kind is drawn as the kind two below it in numbering, and the evaluation range
    // from the record's start is chosen instead.
    p.nCurveKind = out.bWhole ? nKind - 2 : nKind;
    const EvalRange e = EvaluationRange(r, out.bWhole);
    if (e.nLength < 1)
        return false;
    // The curve pointers are moved to the first evaluated point, so index 0 is time 0 of the
    // graph.
    p.pLightLevel += e.nStart;
    p.pMeanRadius += e.nStart;
    p.nPoints = e.nLength;

    // On devices finer than the columns merged, the vertices are built on
    // the grid and placed on the device after; what is kept is the grid's.
    out.dColumn = MergeColumnWidth(dc);
    out.bMerge = out.dColumn > 0;
    out.bVector = out.bMerge && IsVectorDevice(dc);
    out.c = p;
    out.c.rect = ColumnRect(*R, out.dColumn);
    CRecordCurveCache::VertexKey& key = out.key;
    key = CRecordCurveCache::VertexKey();
    // The key holds every input the vertices depend on; any difference, even in the rectangle or
    // the ordinal, misses the cache and builds new vertices.
    key.nKind = p.nCurveKind;
    key.bUnsmoothed = p.bRaw != 0;
    key.bMerged = out.bMerge;
    key.bVector = out.bVector;
    key.rect = out.c.rect;
    key.dLower = dLower;
    key.dUpper = dUpper;
    key.nSpan = nPoints;
    key.nOrdinal = nOrdinal;
    key.nColorMode = nColorMode;
    key.dLevel1 = p.dLevel1;
    key.dLevel2 = p.dLevel2;
    key.range = e;
    return true;
}

// The vertices of a curve from its record's series.
CurveVertices CurveVerticesOf(const RecordCurve& rc, const CRecordCurveCache::Series& s)
{
    // The kind selects which of the series' two curves is drawn.
    const double* values = IsLightKind(rc.c.nCurveKind) ? s.pLight : s.pRadius;
    return rc.bMerge ? MergedValueVertices(rc.c, values, rc.bVector) : ValueVertices(rc.c, values);
}

// Below this many points in all, the records are computed one after another:
// starting the threads would cost more than they save.
constexpr int64_t kParallelFromPoints = 200000;

// The cores this process may run on.
int AvailableCores()
{
    cpu_set_t set;
    // The count comes from the process's affinity mask when it can be read, and otherwise falls
    // back to the hardware count, which is at least 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs f(k) for k = 0 .. n-1 on up to as many threads as the process has
// cores, the calling one among them, and returns when all are done. f must
// touch no widget and nothing that another k touches.
template <class F>
void ParallelFor(int n, F f)
{
    // With n 0 no thread is started, and the calling thread finds nothing to do.
    const int nThreads = std::min(n, AvailableCores());
    std::atomic<int> next{0};
    auto work = [&] {
        // Each thread claims indexes from the shared counter, so each k runs exactly once, however
        // many threads actually started.
        for (int k = next.fetch_add(1); k < n; k = next.fetch_add(1))
            f(k);
    };
    std::vector<std::thread> threads;
    try {
        // Thread t 0 is the caller itself, so only nThreads - 1 threads are started.
        for (int t = 1; t < nThreads; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the work is shared among those that started.
    }
    // The calling thread works too, and then waits for the others, so f and the counter outlive
    // every thread.
    work();
    for (std::thread& t : threads)
        t.join();
}

} // namespace

void CGraphPainter::PrepareSeries(const std::vector<int>& list, ListViewItems* pItems, int pps, bool bWholeRecord,
                               bool bSmoothing)
{
    // A single record, or literal mode, leaves the series to be made one by one when they are
    // first asked for.
    if (m_state.bLiteral || !pItems || list.size() < 2)
        return;
    struct Job {
        int i;
        const CListDataItem* r;
        std::unique_ptr<CRecordCurveCache::Series> s;
    };
    std::vector<Job> jobs;
    int64_t nPoints = 0;
    CRecordCurveCache& cache = Cache();
    for (int i : list) {
        const CListDataItem* r = pItems->GetAt(i);
        // Records with nothing to draw, and records whose series is already kept, are skipped.
        if (!r || EvaluationRange(*r, bWholeRecord).nLength < 1 || cache.FindSeries(i, *r, 4, bWholeRecord, bSmoothing))
            continue;
        // An index listed twice is made only once, so no series is handed to the cache twice.
        if (std::any_of(jobs.begin(), jobs.end(), [i](const Job& j) { return j.i == i; }))
            continue;
        jobs.push_back({i, r, nullptr});
        nPoints += r->m_nPoints;
    }
    // At least two jobs and kParallelFromPoints points in all are needed before threads are worth
    // starting.
    if (jobs.size() < 2 || nPoints < kParallelFromPoints)
        return;
    // The maximum slopes the values and the cursor read, where they read
    // this series.
    const bool bSlopes = pps == 4 || !bSmoothing;
    const int w = m_state.nSlopeHalfInterval * pps;
    // Each thread makes a detached series from its own record and touches no cache.
    ParallelFor(int(jobs.size()), [&](int k) {
        Job& j = jobs[size_t(k)];
        j.s = CRecordCurveCache::MakeSeries(*j.r, 4, bWholeRecord, bSmoothing);
        if (j.s && bSlopes)
            CRecordCurveCache::AddMaxSlopes(*j.s, w);
    });
    // Storing happens on the calling thread only, one record after another; a null series is
    // passed on like any other.
    for (Job& j : jobs)
        cache.GetSeries(j.i, *j.r, 4, bWholeRecord, bSmoothing, std::move(j.s));
}

void CGraphPainter::PrepareCurves(const QPainter& dc, ListViewItems* pItems, const std::vector<int>& list, int nGraph,
                               const CRectL* R, double dLower, double dUpper, int nPoints, int nKind, int nColorMode,
                               int nOrdinal, bool bSmoothing)
{
    if (m_state.bLiteral || !pItems || list.size() < 2)
        return;
    struct Job {
        int i;
        RecordCurve rc;
        const CRecordCurveCache::Series* s;
        CurveVertices v;
    };
    std::vector<Job> jobs;
    int64_t nAll = 0;
    CRecordCurveCache& cache = Cache();
    for (int i : list) {
        // The ordinal advances for every listed record, skipped ones included, so each key matches
        // the ordinal that DrawGraph later passes for the same record.
        Job j{i, {}, nullptr, {}};
        const int ordinal = nOrdinal;
        if (nOrdinal)
            ++nOrdinal;
        if (!RecordCurveOf(dc, pItems, i, nGraph, R, dLower, dUpper, nPoints, nKind, nColorMode, ordinal, bSmoothing,
                           j.rc) ||
            cache.FindVertices(i, *j.rc.pRecord, j.rc.key))
            continue;
        // Series are fetched here on the calling thread, so the threads only have to read them.
        j.s = cache.GetSeries(i, *j.rc.pRecord, 4, j.rc.bWhole, bSmoothing);
        if (!j.s)
            continue;
        nAll += j.rc.p.nPoints;
        jobs.push_back(std::move(j));
    }
    if (jobs.size() < 2 || nAll < kParallelFromPoints)
        return;
    // The threads read the kept series: each must still be kept, none let go
    // of while the others were looked up.
    for (const Job& j : jobs)
        if (cache.FindSeries(j.i, *j.rc.pRecord, 4, j.rc.bWhole, bSmoothing) != j.s)
            return;
    ParallelFor(int(jobs.size()), [&](int k) {
        Job& j = jobs[size_t(k)];
        // Each thread writes only its own job's vertices.
        j.v = CurveVerticesOf(j.rc, *j.s);
    });
    for (Job& j : jobs)
        cache.GetVertices(j.i, *j.rc.pRecord, j.rc.key, [&] { return std::move(j.v); });
}

void CGraphPainter::DrawRecordCurve(QPainter* dc, ListViewItems* pItems, int i, int nGraph, const CRectL* R,
                                 double dLower, double dUpper, int nPoints, int nKind, int nColorMode, int nOrdinal,
                                 int nPenWidth, bool bSmoothing)
{
    RecordCurve rc;
    if (!dc || !RecordCurveOf(*dc, pItems, i, nGraph, R, dLower, dUpper, nPoints, nKind, nColorMode, nOrdinal,
                              bSmoothing, rc))
        return;
    const CListDataItem& r = *rc.pRecord;
    // Colour mode 0 draws every curve in black; other modes use the record's colour.
    const QColor colour = nColorMode == 0 ? QColor(Qt::black) : CurveColor(r.m_nColorIndex);
    const QPen pen = MakePen(colour, nPenWidth);
    dc->setPen(pen);
    CurveDrawParams& p = rc.p;
    CurveDrawParams& c = rc.c;
    CRecordCurveCache::VertexKey& key = rc.key;
    const double dColumn = rc.dColumn;
    const bool bMerge = rc.bMerge;
    // Raw points are merged per column here, while curve vertices come merged from
    // MergedValueVertices.
    auto merged = [bMerge](CurveVertices v) {
        if (bMerge)
            for (auto& poly : v.polylines)
                MergePixelColumns(poly);
        return v;
    };
    auto paint = [&](const CurveVertices& v) {
        // Vertices built on a grid coarser than one unit are scaled back into the device rectangle
        // before they are painted.
        if (dColumn > 1)
            PaintCurve(*dc, PlaceColumns(v, c.rect, *R));
        else
            PaintCurve(*dc, v);
    };

    if (m_state.bLiteral) {
        DrawCurvePolyline(dc, &p);
    } else {
        // On a miss, the vertices are built from the record's series; a key that was found never
        // looks at the series.
        paint(Cache().GetVertices(i, r, key, [&] {
            return CurveVerticesOf(rc, *Cache().GetSeries(i, r, 4, rc.bWhole, bSmoothing));
        }));
    }

    if (r.m_nType == RECORD_RAW_MEASUREMENT) {
        dc->setPen(MakePen(QColor(255, 0, 0), 1));
        // Raw samples replace the curve's data in both parameter sets, with their own count of
        // points.
        p.pRawData = c.pRawData = r.m_pDeviceRawData;
        p.nPoints = c.nPoints = r.m_nRawCount;
        if (m_state.bLiteral) {
            DrawRawCurve(dc, &p);
        } else {
            // The raw flag keeps the raw samples' vertices apart from the curve's vertices under
            // an otherwise equal key.
            key.bRawDisplay = true;
            paint(Cache().GetVertices(i, r, key, [&] {
                const std::vector<double>*light, *radius;
                Cache().GetRawPoints(i, r, light, radius);
                return merged(RawPointVertices(c, light->data(), radius->data(), int(light->size())));
            }));
        }
        // The curve's pen is restored for whatever the caller draws next.
        dc->setPen(pen);
    }
}

void CGraphPainter::DrawNormMarker(const NormDrawParams& q, int a, bool bLight, bool bValueMode)
{
    const CListDataItem* r = q.pList ? q.pList->GetAt(q.nIndex) : nullptr;
    // The index must lie within 0..nSpan of the graph and within this record's own evaluation
    // range, which can be shorter than the graph's span.
    if (!r || !q.pDC || a < 0 || a > q.nSpan || q.nSpan <= 0)
        return;
    if (a >= EvaluationRange(*r, q.bWholeRecord).nLength)
        return;
    CurveParams cp;
    cp.nGivenIndex = a;
    if (!CalcCurveParametersAt(q.nIndex, *r, q.nPps, q.bWholeRecord, q.bPercent, q.bSmoothing, q.nHalfInterval, &cp))
        return;
    const double value = bLight ? cp.dLightValue : cp.dRadiusValue;
    QPainter& dc = *q.pDC;
    dc.setBackgroundMode(Qt::OpaqueMode);
    const CRectL& R = bLight ? q.rcLight : q.rcRadius;
    // For example, a 120 in a 600-unit-wide rectangle spanning 1200 points is drawn 60 units right
    // of the left edge.
    const int x = int(R.left + int64_t(a) * (R.right - R.left) / q.nSpan);
    const int H = q.nLineHeight;
    if (!bValueMode) {
        // Marker mode draws a grey bar 0.4 line heights wide over the full height of the graph.
        const int left = TruncToInt(x - 0.2 * H), right = TruncToInt(x + 0.2 * H);
        dc.fillRect(QRect(left, R.top, right - left, R.bottom - R.top), QColor(150, 150, 150));
        return;
    }
    const double* pHi = bLight ? q.pLightMax : q.pRadiusMax;
    const double* pLo = bLight ? q.pLightMin : q.pRadiusMin;
    // An empty or inverted range draws no value.
    if (!pHi || !pLo || !(*pHi > *pLo))
        return;
    // The value is mapped from lo..hi onto bottom..top, and then raised one line height so that
    // the text sits above the point.
    const double y = R.bottom + (value - *pLo) * (R.top - R.bottom) / (*pHi - *pLo) - H;
    if (!std::isfinite(y))
        return;
    // Light values are printed as whole numbers and radius values with two decimals.
    DrawTextTopLeft(dc, {x, TruncToInt(y)}, QString::asprintf(bLight ? "%.0f" : "%.2f", value));
}

void CGraphPainter::DrawNormMarkerAtMaximum(const NormDrawParams& q, bool bLight, bool bValueMode)
{
    const CListDataItem* r = q.pList ? q.pList->GetAt(q.nIndex) : nullptr;
    if (!r)
        return;
    CurveParams cp;
    // The first call runs at given index 0 only to learn where the maximum lies; DrawNormMarker
    // then computes the values again at that index.
    if (!CalcCurveParametersAt(q.nIndex, *r, q.nPps, q.bWholeRecord, q.bPercent, q.bSmoothing, q.nHalfInterval, &cp))
        return;
    DrawNormMarker(q, bLight ? cp.nLightMaxIndex : cp.nRadiusMaxIndex, bLight, bValueMode);
}

void CGraphPainter::DrawNormPoints(const NormDrawParams& q, bool bValueMode)
{
    if (!q.pBand)
        return;
    const CNormBand& b = *q.pBand;
    // Bit 2 of nCurveBits selects radius markers and bit 1 selects light markers; DrawGraph sets
    // exactly one of the two.
    if (q.nCurveBits & 2) {
        if (b.bShowMeanRdsMax)
            DrawNormMarkerAtMaximum(q, false, bValueMode);
        if (b.bShowNormValue && b.bShowMeanRds)
            DrawNormMarker(q, q.nNormPoint, false, bValueMode);
    }
    if (q.nCurveBits & 1) {
        if (b.bShowLightCntMax)
            DrawNormMarkerAtMaximum(q, true, bValueMode);
        if (b.bShowNormValue && b.bShowLightCnt)
            DrawNormMarker(q, q.nNormPoint, true, bValueMode);
    }
}

void CGraphPainter::DrawNormMarkers(NormDrawParams q) { DrawNormPoints(q, false); }

void CGraphPainter::DrawNormValues(NormDrawParams q) { DrawNormPoints(q, true); }

void CGraphPainter::DrawGraph(const GraphDrawParams* p)
{
    // Nothing is drawn while curves are hidden or without a target rectangle.
    if (!p || !p->pDC || !p->pRect || !m_state.bCurvesShown)
        return;
    ListViewItems* pItems = m_state.pItems;
    // Held while the records are read, here and by the threads that compute
    // their curves below.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);

    // A record set without a list draws a copy of the current selection, so changes to the
    // selection during drawing cannot affect the list.
    if (p->bRecordSet && !p->bIndexList) {
        const std::vector<int> rows = m_state.arrSelection;
        GraphDrawParams q = *p;
        q.bIndexList = 1;
        q.pIndexList = &rows;
        DrawGraph(&q);
        return;
    }
    // A single record is drawn as a list of one.
    if (!p->bRecordSet) {
        const std::vector<int> one{p->nRecordIndex};
        GraphDrawParams q = *p;
        q.bRecordSet = 1;
        q.bIndexList = 1;
        q.pIndexList = &one;
        DrawGraph(&q);
        return;
    }
    if (!p->pIndexList)
        return;

    const std::vector<int>& list = *p->pIndexList;
    const int pps = PointsPerSecond(p->bImported);
    QPainter& dc = *p->pDC;
    const QPen entry = dc.pen();
    const int H = QFontMetrics(dc.font(), dc.device()).lineSpacing();

    // New records' series on several cores at once, before the ranges ask
    // for them one by one.
    PrepareSeries(list, pItems, pps, p->bWholeRecord, p->bSmoothing);
    GraphRanges rg;
    CalcRangesOfIndexList(&list, pItems, &rg.lmax, &rg.lmin, &rg.rmax, &rg.rmin, &rg.points,
                          RangeModeOf(p->bPercent, p->bWholeRecord));
    double &lmax = rg.lmax, &lmin = rg.lmin, &rmax = rg.rmax, &rmin = rg.rmin;
    // The time span in whole seconds truncates; for example, 1203 points at 4 per second give 300.
    const int points = rg.points, seconds = points / pps;

    CNormBand band;
    // Validity is decided over the whole list; the first record then supplies the band's limits
    // and flags.
    band.SetFromIndexList(&list, pItems, &m_state);
    if (list.empty())
        return;
    const CListDataItem* pFirst = pItems->GetAt(list.front());
    band.SetFromRecord(pFirst, &m_state);

    dc.setBackgroundMode(Qt::TransparentMode);
    int offset = 0;
    // For whole records, the time axis starts at the check point's second. For example, check
    // point 41 at 4 points per second gives an offset of 10.
    if (p->bWholeRecord && pFirst && pFirst->m_nCheckPoint > 0)
        offset = (pFirst->m_nCheckPoint - 1) / pps;

    NormDrawParams q;
    q.pDC = &dc;
    q.pBand = &band;
    q.rcLight = q.rcRadius = *p->pRect;
    // The norm time in seconds becomes a point index from time 0.
    q.nNormPoint = band.secNormValueTime * pps;
    q.nSpan = points;
    q.pLightMax = &lmax;
    q.pLightMin = &lmin;
    q.pRadiusMax = &rmax;
    q.pRadiusMin = &rmin;
    q.pList = pItems;
    q.nLineHeight = H;
    q.bPercent = p->bPercent;
    q.bWholeRecord = p->bWholeRecord;
    q.bSmoothing = p->bSmoothing;
    q.nHalfInterval = m_state.nSlopeHalfInterval;
    q.nPps = pps;
    const bool bNorm = p->bPercent && p->bShowNorm && band.m_bValid;
    const bool bLightGraph = p->nGraph == 0;
    // Label kinds: 0 raw light, 2 light per cent, 1 raw radius, 3 relative radius.
    const int nLabelKind = bLightGraph ? (p->bPercent ? 2 : 0) : (p->bPercent ? 3 : 1);
    const double lower = bLightGraph ? lmin : rmin, upper = bLightGraph ? lmax : rmax;
    q.nCurveBits = bLightGraph ? 1 : 2;

    if (p->nGraph == 0 || p->nGraph == 1) {
        if (bNorm && (bLightGraph ? band.bShowLightCnt : band.bShowMeanRds))
            DrawNormBand(&dc, p->pRect, lower, upper, seconds, bLightGraph ? band.lowLightCnt : band.lowMeanRds,
                         bLightGraph ? band.hiLightCnt : band.hiMeanRds, nLabelKind, band.m_crColor);
        // Markers are drawn before the curves so that the curves are painted over them.
        if (bNorm)
            for (int i : list) {
                q.nIndex = i;
                DrawNormMarkers(q);
            }
        DrawAxes(&dc, p->pRect, lower, upper, seconds, nLabelKind, offset);
    }

    // A single record gets ordinal 0; records in a list are numbered from 1.
    int ordinal = list.size() == 1 ? 0 : 1;
    if (p->nGraph != 0 && p->nGraph != 1)
        return;
    const int kind = bLightGraph
                         ? (p->bWholeRecord ? CURVE_LIGHT_WHOLE : (p->bPercent ? CURVE_LIGHT_PERCENT : CURVE_LIGHT_RAW))
                         : (p->bWholeRecord ? CURVE_RADIUS_WHOLE
                                            : (p->bPercent ? CURVE_RADIUS_RELATIVE : CURVE_RADIUS_RAW));
    // Vertices for the list are computed ahead, where it pays; the loop below then finds them in
    // the cache.
    PrepareCurves(dc, pItems, list, p->nGraph, p->pRect, lower, upper, points, kind, p->nColorMode, ordinal,
                  p->bSmoothing);
    for (int i : list) {
        q.nIndex = i;
        DrawRecordCurve(&dc, pItems, i, p->nGraph, p->pRect, lower, upper, points, kind, p->nColorMode, ordinal,
                        p->nPenWidth, p->bSmoothing);
        if (bNorm)
            DrawNormValues(q);
        // The caller's pen is restored after each record, because the curve and its values change
        // it.
        dc.setPen(entry);
        if (ordinal)
            ++ordinal;
    }
}

} // namespace zorv
