#include "view/signalwnd.h"

#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "view/recordlist.h"
#include "view/zorvview.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

namespace zorv {
namespace {

// The common ranges of a set of records, from their start values.
struct Ranges {
    double lmax = 1e-10, lmin = 1e11, rmax = 1e-10, rmin = 1e11;
    int points = 0;
};

// Doses match when they differ by less than this.
constexpr double kDoseTolerance = 0.001;

const NormLimit* FindNormEntry(double dose, const CZorvView* pView)
{
    if (!pView)
        return nullptr;
    for (const NormLimit& e : pView->m_arrNormLimits)
        if (std::fabs(e.dose - dose) < kDoseTolerance)
            return &e;
    return nullptr;
}

void ClearShowFlags(NormLimit& n)
{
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
    mx = std::max(mx, 0.0);
    mn = std::min(mn, 0.0);
    const double middle = (mx + mn) / 2, half = (mx - mn) / 2;
    mx = middle + 1.25 * half;
    mn = middle - 1.25 * half;
    const double span = mx - mn;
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
    if (!d || !e)
        return 0;
    const QTransform t = dc.combinedTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return 0;
    if (MergesPixelColumns(dc) && d->devType() != QInternal::Printer)
        return 1;
    if (e->type() == QPaintEngine::SVG)
        return 1;
    return std::max(1.0, d->logicalDpiX() / 600.0);
}

// The rectangle in which a curve's vertices are built: on a grid of dColumn
// device units square, in grid units from 0.
CRectL ColumnRect(const CRectL& R, double dColumn)
{
    if (dColumn <= 1)
        return R;
    return {0, 0, std::max(1, int(std::lround(R.Width() / dColumn))),
            std::max(1, int(std::lround(R.Height() / dColumn)))};
}

// Vertices built in the grid rectangle C, placed in the device's R.
CurveVertices PlaceColumns(const CurveVertices& v, const CRectL& C, const CRectL& R)
{
    CurveVertices out = v;
    auto place = [&](QPoint& pt) {
        pt = QPoint(int(R.left + int64_t(pt.x()) * R.Width() / C.Width()),
                    int(R.top + int64_t(pt.y() - C.top) * R.Height() / C.Height()));
    };
    for (auto& poly : out.polylines)
        for (QPoint& pt : poly)
            place(pt);
    for (PlotText& t : out.labels)
        place(t.pt);
    return out;
}

} // namespace

void CNormBand::SetColor(const CZorvView* pView)
{
    if (pView)
        m_crColor = pView->m_crNormLimits;
}

void CNormBand::SetFromRecord(const CListDataItem* r, const CZorvView* pView)
{
    if (!r || r->m_nType != RECORD_MEASUREMENT) {
        ClearShowFlags(*this);
        return;
    }
    if (const NormLimit* e = FindNormEntry(r->GetDose(), pView))
        static_cast<NormLimit&>(*this) = *e;
    else
        ClearShowFlags(*this);
    SetColor(pView);
}

void CNormBand::SetFromDose(const float* pDose, const CZorvView* pView)
{
    if (!pDose) {
        ClearShowFlags(*this);
        return;
    }
    if (const NormLimit* e = FindNormEntry(*pDose, pView))
        static_cast<NormLimit&>(*this) = *e;
    else
        ClearShowFlags(*this);
    SetColor(pView);
}

bool CNormBand::SetFromIndexList(const std::vector<int>* pIndexes, const ListViewItems* pItems,
                                 const CZorvView* pView)
{
    m_bValid = 1;
    if (!pIndexes || pIndexes->empty())
        return true;
    double first = 0;
    for (size_t k = 0; k < pIndexes->size(); ++k) {
        const CListDataItem* r = pItems ? pItems->GetAt((*pIndexes)[k]) : nullptr;
        const double dose = r ? r->GetDose() : 0;
        if (k == 0)
            first = dose;
        if (!r || r->m_nType != RECORD_MEASUREMENT || !FindNormEntry(dose, pView) ||
            std::fabs(dose - first) > kDoseTolerance) {
            m_bValid = 0;
            break;
        }
    }
    return m_bValid != 0;
}

bool CNormBand::SetFromSelection(const CRecordListCtrl* pList, const ListViewItems* pItems, const CZorvView* pView)
{
    const std::vector<int> rows = pList ? pList->SelectedRows() : std::vector<int>();
    return SetFromIndexList(&rows, pItems, pView);
}

CSignalWnd::CSignalWnd(CZorvView* pView, QWidget* parent)
    : QWidget(parent), m_pView(pView)
{
    setObjectName(QStringLiteral("Signal"));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
    m_pInfoWnd = new CAdditionalInfoWnd(this);
    // Every pixel comes from the buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSignalWnd::~CSignalWnd() = default;

CRecordCurveCache& CSignalWnd::Cache() { return m_pView->GetCurveCache(); }

int CSignalWnd::CountSelectedItems(const CRecordListCtrl* pList)
{
    return pList ? int(pList->SelectedRows().size()) : 0;
}

CSignalWnd::Layout CSignalWnd::LayoutFor(int cx, int cy, int H)
{
    Layout l;
    l.rcRadius = {75, cy / 2 + 2 * H + 10, cx - 75, cy - 30};
    l.rcLight = {75, H + 10, cx - 75, cy / 2 - 30};
    l.ptLightTitle = {0, 0};
    l.ptRadiusTitle = {0, cy / 2 + H};
    l.yDivider = cy / 2 + H;
    return l;
}

void CSignalWnd::AdjustRanges(double& lmax, double& lmin, double& rmax, double& rmin, bool bShow100Calibrated)
{
    double mn = lmin;
    StepRange(lmax, mn);
    if (mn >= 0)
        lmin = mn;
    lmin = std::min(lmin, 0.0);
    StepRange(rmax, rmin);
    if (bShow100Calibrated) {
        lmax = std::max(lmax, 100.0);
        rmax = std::max(rmax, 4.0);
    }
    rmin = 0;
}

void CSignalWnd::AdjustRanges(double* pLightMax, double* pLightMin, double* pRadiusMax, double* pRadiusMin) const
{
    const bool b100 = m_pView && m_pView->m_bShow100 && !m_pView->m_bUncalibrated;
    AdjustRanges(*pLightMax, *pLightMin, *pRadiusMax, *pRadiusMin, b100);
}

void CSignalWnd::UpdateRecordRange(int i, ListViewItems* pItems, double* pLightMax, double* pLightMin,
                                   double* pRadiusMax, double* pRadiusMin, int* pPoints, int nMode)
{
    const CListDataItem* r = pItems ? pItems->GetAt(i) : nullptr;
    if (!r)
        return;
    const bool bWhole = nMode == RANGE_WHOLE;
    const EvalRange e = EvaluationRange(*r, bWhole);
    if (e.nLength < 1)
        return;
    *pPoints = std::max(*pPoints, e.nLength);

    double lMax = r->m_dMaxLightLevel, lMin = r->m_dMinLightLevel;
    double rMax = r->m_dMaxMeanRadius, rMin = r->m_dMinMeanRadius;
    if (m_pView && m_pView->m_bSmoothing && !m_pView->m_bImported) {
        // The smoothed curves from the start, beginning with the stored
        // values of the start point.
        CRecordCurveCache literal;
        CRecordCurveCache& cache = m_bLiteral ? literal : Cache();
        const CRecordCurveCache::Series* s = cache.GetSeries(i, *r, 4, bWhole, true);
        lMax = s->rangeLight.dMax;
        lMin = s->rangeLight.dMin;
        rMax = s->rangeRadius.dMax;
        rMin = s->rangeRadius.dMin;
    }
    if (nMode != RANGE_RAW && nMode != RANGE_WHOLE) {
        const double lightDiv = r->m_dWaterLevel - r->m_dCheckLightLevel + 1e-5;
        lMax = (lMax - r->m_dCheckLightLevel) / lightDiv * 100;
        lMin = (lMin - r->m_dCheckLightLevel) / lightDiv * 100;
        rMax = rMax / (r->m_dCheckMeanRadius + 1e-5);
        rMin = rMin / (r->m_dCheckMeanRadius + 1e-5);
    }
    WidenMax(pLightMax, lMax);
    WidenMin(pLightMin, lMin);
    WidenMax(pRadiusMax, rMax);
    WidenMin(pRadiusMin, rMin);
}

void CSignalWnd::CalcRangesOfIndexList(const std::vector<int>* pIndexes, ListViewItems* pItems, double* pLightMax,
                                       double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints,
                                       int nMode)
{
    if (pIndexes)
        for (int i : *pIndexes)
            UpdateRecordRange(i, pItems, pLightMax, pLightMin, pRadiusMax, pRadiusMin, pPoints, nMode);
    AdjustRanges(pLightMax, pLightMin, pRadiusMax, pRadiusMin);
}

void CSignalWnd::CalcRangesOfSelection(const CRecordListCtrl* pList, ListViewItems* pItems, double* pLightMax,
                                       double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints,
                                       int nMode)
{
    const std::vector<int> rows = pList ? pList->SelectedRows() : std::vector<int>();
    CalcRangesOfIndexList(&rows, pItems, pLightMax, pLightMin, pRadiusMax, pRadiusMin, pPoints, nMode);
}

namespace {

// The value axis of a graph: up its left edge.
AxisDrawParams ValueAxisOf(const CRectL* R, double dLower, double dUpper, int nLabelKind)
{
    AxisDrawParams a;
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

void CSignalWnd::DrawAxes(QPainter* dc, const CRectL* R, double dLower, double dUpper, int nSeconds, int nLabelKind,
                          int nStartOffset)
{
    if (!dc || !R || nSeconds == 0)
        return;
    AxisDrawParams time = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    time.ptEnd = {R->right, R->bottom};
    time.nSpan = nSeconds;
    time.nStartOffset = nStartOffset;
    DrawRecordTimeAxis(dc, &time);
    const AxisDrawParams value = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    DrawValueAxis(dc, &value);
}

void CSignalWnd::DrawNormBand(QPainter* dc, const CRectL* R, double dLower, double dUpper, int nSeconds,
                              double dBandLow, double dBandHigh, int nLabelKind, COLORREF colour)
{
    if (!dc || !R || nSeconds == 0)
        return;
    const AxisDrawParams a = ValueAxisOf(R, dLower, dUpper, nLabelKind);
    DrawValueAxisWithBand(dc, &a, &dBandLow, &dBandHigh, colour);
}

namespace {

// What a record's curve is drawn from.
struct RecordCurve {
    const CListDataItem* pRecord = nullptr;
    CurveDrawParams p; // on the device
    CurveDrawParams c; // on the grid of merged columns
    CRecordCurveCache::VertexKey key;
    double dColumn = 0;
    bool bMerge = false;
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
    if (!R || !pItems || !pItems->GetItemCurves(i, c0, mx0, mn0, c1, mx1, mn1, c2, mx2, mn2, n))
        return false;
    const CListDataItem& r = *pItems->GetAt(i);
    out.pRecord = &r;
    CurveDrawParams& p = out.p;
    p = CurveDrawParams();
    p.pLightLevel = c1;
    p.pMeanRadius = c2;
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
    p.nXSpanMode = 3;
    p.nRangeMode = 3;
    p.dRangeUpper = dUpper;
    p.dRangeLower = dLower;
    p.bRaw = bSmoothing ? 0 : 1;
    p.nColorMode = nColorMode;
    p.nOrdinal = nOrdinal;

    out.bWhole = nKind == CURVE_LIGHT_WHOLE || nKind == CURVE_RADIUS_WHOLE;
    p.nCurveKind = out.bWhole ? nKind - 2 : nKind;
    const EvalRange e = EvaluationRange(r, out.bWhole);
    if (e.nLength < 1)
        return false;
    p.pLightLevel += e.nStart;
    p.pMeanRadius += e.nStart;
    p.nPoints = e.nLength;

    // On devices finer than the columns merged, the vertices are built on
    // the grid and placed on the device after; what is kept is the grid's.
    out.dColumn = MergeColumnWidth(dc);
    out.bMerge = out.dColumn > 0;
    out.c = p;
    out.c.rect = ColumnRect(*R, out.dColumn);
    CRecordCurveCache::VertexKey& key = out.key;
    key = CRecordCurveCache::VertexKey();
    key.nKind = p.nCurveKind;
    key.bUnsmoothed = p.bRaw != 0;
    key.bMerged = out.bMerge;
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
    const double* values = IsLightKind(rc.c.nCurveKind) ? s.pLight : s.pRadius;
    return rc.bMerge ? MergedValueVertices(rc.c, values) : ValueVertices(rc.c, values);
}

// Below this many points in all, the records are computed one after another:
// starting the threads would cost more than they save.
constexpr int64_t kParallelFromPoints = 200000;

// The cores this process may run on.
int AvailableCores()
{
    cpu_set_t set;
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
    const int nThreads = std::min(n, AvailableCores());
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next.fetch_add(1); k < n; k = next.fetch_add(1))
            f(k);
    };
    std::vector<std::thread> threads;
    try {
        for (int t = 1; t < nThreads; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the work is shared among those that started.
    }
    work();
    for (std::thread& t : threads)
        t.join();
}

} // namespace

void CSignalWnd::PrepareSeries(const std::vector<int>& list, ListViewItems* pItems, int pps, bool bWholeRecord,
                               bool bSmoothing)
{
    if (m_bLiteral || !pItems || list.size() < 2)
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
        if (!r || EvaluationRange(*r, bWholeRecord).nLength < 1 || cache.FindSeries(i, *r, 4, bWholeRecord, bSmoothing))
            continue;
        if (std::any_of(jobs.begin(), jobs.end(), [i](const Job& j) { return j.i == i; }))
            continue;
        jobs.push_back({i, r, nullptr});
        nPoints += r->m_nPoints;
    }
    if (jobs.size() < 2 || nPoints < kParallelFromPoints)
        return;
    // The maximum slopes the values and the cursor read, where they read
    // this series.
    const bool bSlopes = pps == 4 || !bSmoothing;
    const int w = m_pView->m_nSlopeHalfInterval * pps;
    ParallelFor(int(jobs.size()), [&](int k) {
        Job& j = jobs[size_t(k)];
        j.s = CRecordCurveCache::MakeSeries(*j.r, 4, bWholeRecord, bSmoothing);
        if (j.s && bSlopes)
            CRecordCurveCache::AddMaxSlopes(*j.s, w);
    });
    for (Job& j : jobs)
        cache.GetSeries(j.i, *j.r, 4, bWholeRecord, bSmoothing, std::move(j.s));
}

void CSignalWnd::PrepareCurves(const QPainter& dc, ListViewItems* pItems, const std::vector<int>& list, int nGraph,
                               const CRectL* R, double dLower, double dUpper, int nPoints, int nKind, int nColorMode,
                               int nOrdinal, bool bSmoothing)
{
    if (m_bLiteral || !pItems || list.size() < 2)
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
        Job j{i, {}, nullptr, {}};
        const int ordinal = nOrdinal;
        if (nOrdinal)
            ++nOrdinal;
        if (!RecordCurveOf(dc, pItems, i, nGraph, R, dLower, dUpper, nPoints, nKind, nColorMode, ordinal, bSmoothing,
                           j.rc) ||
            cache.FindVertices(i, *j.rc.pRecord, j.rc.key))
            continue;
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
        j.v = CurveVerticesOf(j.rc, *j.s);
    });
    for (Job& j : jobs)
        cache.GetVertices(j.i, *j.rc.pRecord, j.rc.key, [&] { return std::move(j.v); });
}

void CSignalWnd::DrawRecordCurve(QPainter* dc, ListViewItems* pItems, int i, int nGraph, const CRectL* R,
                                 double dLower, double dUpper, int nPoints, int nKind, int nColorMode, int nOrdinal,
                                 int nPenWidth, bool bSmoothing)
{
    RecordCurve rc;
    if (!dc || !RecordCurveOf(*dc, pItems, i, nGraph, R, dLower, dUpper, nPoints, nKind, nColorMode, nOrdinal,
                              bSmoothing, rc))
        return;
    const CListDataItem& r = *rc.pRecord;
    const QColor colour = nColorMode == 0 ? QColor(Qt::black) : CurveColor(r.m_nColorIndex);
    const QPen pen = MakePen(colour, nPenWidth);
    dc->setPen(pen);
    CurveDrawParams& p = rc.p;
    CurveDrawParams& c = rc.c;
    CRecordCurveCache::VertexKey& key = rc.key;
    const double dColumn = rc.dColumn;
    const bool bMerge = rc.bMerge;
    auto merged = [bMerge](CurveVertices v) {
        if (bMerge)
            for (auto& poly : v.polylines)
                MergePixelColumns(poly);
        return v;
    };
    auto paint = [&](const CurveVertices& v) {
        if (dColumn > 1)
            PaintCurve(*dc, PlaceColumns(v, c.rect, *R));
        else
            PaintCurve(*dc, v);
    };

    if (m_bLiteral) {
        DrawCurvePolyline(dc, &p);
    } else {
        paint(Cache().GetVertices(i, r, key, [&] {
            return CurveVerticesOf(rc, *Cache().GetSeries(i, r, 4, rc.bWhole, bSmoothing));
        }));
    }

    if (r.m_nType == RECORD_RAW_MEASUREMENT) {
        dc->setPen(MakePen(QColor(255, 0, 0), 1));
        p.pRawData = c.pRawData = r.m_pDeviceRawData;
        p.nPoints = c.nPoints = r.m_nRawCount;
        if (m_bLiteral) {
            DrawRawCurve(dc, &p);
        } else {
            key.bRawDisplay = true;
            paint(Cache().GetVertices(i, r, key, [&] {
                const std::vector<double>*light, *radius;
                Cache().GetRawPoints(i, r, light, radius);
                return merged(RawPointVertices(c, light->data(), radius->data(), int(light->size())));
            }));
        }
        dc->setPen(pen);
    }
}

bool CSignalWnd::CalcCurveParametersAt(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord,
                                       bool bNormalise, bool bSmoothing, int nHalfInterval, CurveParams* res)
{
    if (m_bLiteral)
        return CalcCurveParameters(r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval, nullptr, nullptr,
                                   res);
    return Cache().CalcCurveParameters(nIndex, r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval, res);
}

void CSignalWnd::DrawNormMarker(const NormDrawParams& q, int a, bool bLight, bool bValueMode)
{
    const CListDataItem* r = q.pList ? q.pList->GetAt(q.nIndex) : nullptr;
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
    const int x = int(R.left + int64_t(a) * (R.right - R.left) / q.nSpan);
    const int H = q.nLineHeight;
    if (!bValueMode) {
        const int left = TruncToInt(x - 0.2 * H), right = TruncToInt(x + 0.2 * H);
        dc.fillRect(QRect(left, R.top, right - left, R.bottom - R.top), QColor(150, 150, 150));
        return;
    }
    const double* pHi = bLight ? q.pLightMax : q.pRadiusMax;
    const double* pLo = bLight ? q.pLightMin : q.pRadiusMin;
    if (!pHi || !pLo || !(*pHi > *pLo))
        return;
    const double y = R.bottom + (value - *pLo) * (R.top - R.bottom) / (*pHi - *pLo) - H;
    if (!std::isfinite(y))
        return;
    DrawTextTopLeft(dc, {x, TruncToInt(y)}, QString::asprintf(bLight ? "%.0f" : "%.2f", value));
}

void CSignalWnd::DrawNormMarkerAtMaximum(const NormDrawParams& q, bool bLight, bool bValueMode)
{
    const CListDataItem* r = q.pList ? q.pList->GetAt(q.nIndex) : nullptr;
    if (!r)
        return;
    CurveParams cp;
    if (!CalcCurveParametersAt(q.nIndex, *r, q.nPps, q.bWholeRecord, q.bPercent, q.bSmoothing, q.nHalfInterval, &cp))
        return;
    DrawNormMarker(q, bLight ? cp.nLightMaxIndex : cp.nRadiusMaxIndex, bLight, bValueMode);
}

void CSignalWnd::DrawNormPoints(const NormDrawParams& q, bool bValueMode)
{
    if (!q.pBand)
        return;
    const CNormBand& b = *q.pBand;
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

void CSignalWnd::DrawNormMarkers(NormDrawParams q) { DrawNormPoints(q, false); }

void CSignalWnd::DrawNormValues(NormDrawParams q) { DrawNormPoints(q, true); }

void CSignalWnd::DrawGraph(const GraphDrawParams* p)
{
    if (!p || !p->pDC || !p->pRect || !m_pView)
        return;
    CZorvDoc* pDoc = m_pView->GetDocument();
    if (!pDoc || !pDoc->m_bCurvesShown)
        return;
    ListViewItems* pItems = pDoc->GetRecords();
    // A worker may be adding a record just now.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);

    if (p->bRecordSet && !p->bIndexList) {
        const std::vector<int> rows = m_pView->GetListCtrl()->SelectedRows();
        GraphDrawParams q = *p;
        q.bIndexList = 1;
        q.pIndexList = &rows;
        DrawGraph(&q);
        return;
    }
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
    Ranges rg;
    CalcRangesOfIndexList(&list, pItems, &rg.lmax, &rg.lmin, &rg.rmax, &rg.rmin, &rg.points,
                          RangeModeOf(p->bPercent, p->bWholeRecord));
    double &lmax = rg.lmax, &lmin = rg.lmin, &rmax = rg.rmax, &rmin = rg.rmin;
    const int points = rg.points, seconds = points / pps;

    CNormBand band;
    band.SetFromIndexList(&list, pItems, m_pView);
    if (list.empty())
        return;
    const CListDataItem* pFirst = pItems->GetAt(list.front());
    band.SetFromRecord(pFirst, m_pView);

    dc.setBackgroundMode(Qt::TransparentMode);
    int offset = 0;
    if (p->bWholeRecord && pFirst && pFirst->m_nCheckPoint > 0)
        offset = (pFirst->m_nCheckPoint - 1) / pps;

    NormDrawParams q;
    q.pDC = &dc;
    q.pBand = &band;
    q.rcLight = q.rcRadius = *p->pRect;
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
    q.nHalfInterval = m_pView->m_nSlopeHalfInterval;
    q.nPps = pps;
    const bool bNorm = p->bPercent && p->bShowNorm && band.m_bValid;
    const bool bLightGraph = p->nGraph == 0;
    const int nLabelKind = bLightGraph ? (p->bPercent ? 2 : 0) : (p->bPercent ? 3 : 1);
    const double lower = bLightGraph ? lmin : rmin, upper = bLightGraph ? lmax : rmax;
    q.nCurveBits = bLightGraph ? 1 : 2;

    if (p->nGraph == 0 || p->nGraph == 1) {
        if (bNorm && (bLightGraph ? band.bShowLightCnt : band.bShowMeanRds))
            DrawNormBand(&dc, p->pRect, lower, upper, seconds, bLightGraph ? band.lowLightCnt : band.lowMeanRds,
                         bLightGraph ? band.hiLightCnt : band.hiMeanRds, nLabelKind, band.m_crColor);
        if (bNorm)
            for (int i : list) {
                q.nIndex = i;
                DrawNormMarkers(q);
            }
        DrawAxes(&dc, p->pRect, lower, upper, seconds, nLabelKind, offset);
    }

    int ordinal = list.size() == 1 ? 0 : 1;
    if (p->nGraph != 0 && p->nGraph != 1)
        return;
    const int kind = bLightGraph
                         ? (p->bWholeRecord ? CURVE_LIGHT_WHOLE : (p->bPercent ? CURVE_LIGHT_PERCENT : CURVE_LIGHT_RAW))
                         : (p->bWholeRecord ? CURVE_RADIUS_WHOLE
                                            : (p->bPercent ? CURVE_RADIUS_RELATIVE : CURVE_RADIUS_RAW));
    PrepareCurves(dc, pItems, list, p->nGraph, p->pRect, lower, upper, points, kind, p->nColorMode, ordinal,
                  p->bSmoothing);
    for (int i : list) {
        q.nIndex = i;
        DrawRecordCurve(&dc, pItems, i, p->nGraph, p->pRect, lower, upper, points, kind, p->nColorMode, ordinal,
                        p->nPenWidth, p->bSmoothing);
        if (bNorm)
            DrawNormValues(q);
        dc.setPen(entry);
        if (ordinal)
            ++ordinal;
    }
}

namespace {

// The flags of the window's drawing, from the view.
struct WindowFlags {
    bool bImported = false, bPercent = false, bWhole = false, bSmoothing = false;
    int pps = 4;
};
WindowFlags FlagsOf(const CZorvView& v)
{
    WindowFlags f;
    f.bImported = v.m_bImported != 0;
    f.bPercent = !v.m_bUncalibrated && !f.bImported;
    f.bWhole = v.m_bWholeRecord != 0;
    f.bSmoothing = v.m_bSmoothing && !f.bImported;
    f.pps = PointsPerSecond(f.bImported);
    return f;
}

// The view's document while it shows curves (none before the first selection
// change), with the window's flags; texts go on a transparent background.
CZorvDoc* ShownDocument(const CZorvView* pView, QPainter& dc, WindowFlags& f)
{
    CZorvDoc* pDoc = pView ? pView->GetDocument() : nullptr;
    if (!pDoc || !pDoc->m_bCurvesShown)
        return nullptr;
    f = FlagsOf(*pView);
    dc.setBackgroundMode(Qt::TransparentMode);
    return pDoc;
}

bool SameNorms(const std::vector<NormLimit>& a, const std::vector<NormLimit>& b)
{
    auto fields = [](const NormLimit& n) {
        return std::make_tuple(n.dose, n.lowMeanRds, n.hiMeanRds, n.lowLightCnt, n.hiLightCnt, n.bShowLightCnt,
                               n.bShowMeanRds, n.bShowLightCntMax, n.bShowMeanRdsMax, n.bShowNormValue,
                               n.secNormValueTime);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const NormLimit& x, const NormLimit& y) { return fields(x) == fields(y); });
}

} // namespace

// Everything the graphs of the window show; a picture made for one key is
// the picture for any equal key.
struct CSignalWnd::PictureKey {
    struct Record {
        const void* pLight;
        const void* pRadius;
        const void* pRaw;
        int nPoints, nCheckPoint, nRawCount, nType, nColorIndex;
        float dose;
        double levels[3];
        double extremes[4];
        bool operator==(const Record&) const = default;
    };
    int cx = 0, cy = 0;
    QString font;
    bool bRussian = false;
    int flags[8] = {};
    COLORREF crNorm = 0;
    std::vector<NormLimit> norms;
    quint64 nGeneration = 0;
    std::vector<int> rows;
    std::vector<Record> records;

    bool operator==(const PictureKey& o) const
    {
        return cx == o.cx && cy == o.cy && font == o.font && bRussian == o.bRussian &&
               std::equal(std::begin(flags), std::end(flags), std::begin(o.flags)) && crNorm == o.crNorm &&
               SameNorms(norms, o.norms) && nGeneration == o.nGeneration && rows == o.rows && records == o.records;
    }
};

CSignalWnd::PictureKey CSignalWnd::CurrentKey(int cx, int cy, const QFont& font) const
{
    PictureKey k;
    k.cx = cx;
    k.cy = cy;
    k.font = font.key();
    k.bRussian = IsTextLanguageRussian();
    const CZorvView& v = *m_pView;
    const CZorvDoc* pDoc = v.GetDocument();
    const int flags[8] = {v.m_bUncalibrated,   v.m_bImported, v.m_bWholeRecord,       v.m_bSmoothing,
                          v.m_bShowNormLimits, v.m_bShow100,  v.m_nSlopeHalfInterval, pDoc ? pDoc->m_bCurvesShown : 0};
    std::copy(std::begin(flags), std::end(flags), k.flags);
    k.crNorm = v.m_crNormLimits;
    k.norms = v.m_arrNormLimits;
    k.nGeneration = v.GetCurveGeneration();
    k.rows = v.GetListCtrl()->SelectedRows();
    const ListViewItems* pItems = pDoc ? pDoc->GetRecords() : nullptr;
    for (int i : k.rows)
        if (const CListDataItem* r = pItems ? pItems->GetAt(i) : nullptr)
            k.records.push_back({r->m_pLightLevel, r->m_pMeanRadius, r->m_pDeviceRawData, r->m_nPoints,
                                 r->m_nCheckPoint, r->m_nRawCount, r->m_nType, r->m_nColorIndex, r->GetDose(),
                                 {r->m_dCheckLightLevel, r->m_dWaterLevel, r->m_dCheckMeanRadius},
                                 {r->m_dMaxLightLevel, r->m_dMinLightLevel, r->m_dMaxMeanRadius, r->m_dMinMeanRadius}});
    return k;
}

void CSignalWnd::DrawGraphs(QPainter& dc, int cx, int cy)
{
    dc.fillRect(QRect(0, 0, cx, cy), Qt::white);
    WindowFlags f;
    CZorvDoc* pDoc = ShownDocument(m_pView, dc, f);
    if (!pDoc)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const QPen entry = dc.pen();
    const int H = QFontMetrics(dc.font(), dc.device()).lineSpacing();
    const Layout l = LayoutFor(cx, cy, H);
    GraphDrawParams g;
    g.pDC = &dc;
    g.pRect = &l.rcRadius;
    g.bPercent = f.bPercent;
    g.bWholeRecord = f.bWhole;
    g.bSmoothing = f.bSmoothing;
    g.bImported = f.bImported;
    g.bShowNorm = m_pView->m_bShowNormLimits;
    g.bRecordSet = 1;
    g.bIndexList = 0;
    g.nColorMode = 1;
    g.nPenWidth = 1;
    g.nGraph = 1;
    DrawGraph(&g);
    g.pRect = &l.rcLight;
    g.nGraph = 0;
    DrawGraph(&g);

    DrawTextTopLeft(dc, l.ptLightTitle, LoadText(IDS_LIGHT_TRANSMISSION));
    DrawTextTopLeft(dc, l.ptRadiusTitle, LoadText(IDS_MEAN_RADIUS));
    dc.setPen(entry);
    dc.drawLine(0, l.yDivider, cx, l.yDivider);
}

void CSignalWnd::DrawCursorPart(QPainter& dc, int cx, int cy, const std::vector<int>* pRows)
{
    m_pInfoWnd->ClearRows();
    WindowFlags f;
    CZorvDoc* pDoc = ShownDocument(m_pView, dc, f);
    if (!pDoc) {
        m_pInfoWnd->hide();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const QPen entry = dc.pen();
    const std::vector<int> rows = pRows ? *pRows : m_pView->GetListCtrl()->SelectedRows();
    Ranges rg;
    CursorRanges& kept = m_cursorRanges;
    if (pRows && kept.bKept) {
        rg = {kept.lmax, kept.lmin, kept.rmax, kept.rmin, kept.points};
    } else {
        CalcRangesOfIndexList(&rows, pDoc->GetRecords(), &rg.lmax, &rg.lmin, &rg.rmax, &rg.rmin, &rg.points,
                              RangeModeOf(f.bPercent, f.bWhole));
        if (pRows) // the picture's ranges while it is kept
            kept = {true, rg.lmax, rg.lmin, rg.rmax, rg.rmin, rg.points};
    }
    const int H = QFontMetrics(dc.font(), dc.device()).lineSpacing();
    int nRow = 0;
    m_nPopup = CursorValues::POPUP_KEEP;
    m_nDrawnOnce = 0;
    for (int i : rows)
        DrawCursorValues(dc, i, rg.points, nRow, rg.lmax, rg.lmin, rg.rmax, rg.rmin, cx, cy, H, f.bPercent, f.bWhole,
                         f.bSmoothing, f.pps);
    if (m_nPopup == CursorValues::POPUP_SHOW)
        m_pInfoWnd->ShowNoActivate();
    else // hidden, or no record to show it for
        m_pInfoWnd->hide();
    dc.setPen(entry);
}

void CSignalWnd::DrawContents(QPainter& dc, int cx, int cy)
{
    DrawGraphs(dc, cx, cy);
    DrawCursorPart(dc, cx, cy);
}

void CSignalWnd::PaintWindow(QImage& target)
{
    auto setUp = [this](QPainter& p) {
        p.setFont(font());
        p.setPen(MakePen(Qt::black, 1));
    };
    const int cx = target.width(), cy = target.height();
    if (m_bLiteral || !m_pView) {
        QPainter p(&target);
        setUp(p);
        DrawContents(p, cx, cy);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        PictureKey key = CurrentKey(cx, cy, font());
        if (!m_pPictureKey || !(key == *m_pPictureKey) || m_picture.size() != target.size()) {
            m_picture = QImage(target.size(), QImage::Format_RGB32);
            QPainter p(&m_picture);
            setUp(p);
            DrawGraphs(p, cx, cy);
            m_pPictureKey = std::make_unique<PictureKey>(std::move(key));
            m_cursorRanges.bKept = false;
        }
    }
    QPainter p(&target);
    p.drawImage(0, 0, m_picture);
    setUp(p);
    DrawCursorPart(p, cx, cy, &m_pPictureKey->rows);
}

void CSignalWnd::paintEvent(QPaintEvent*)
{
    // Drawn into a buffer and copied in one step, so that the frequent
    // repaints do not flicker; the graphs themselves are kept as a picture
    // while what they show stays the same, so that moving the cursor over
    // them draws only the cursor.
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_RGB32);
    PaintWindow(m_buffer);
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

} // namespace zorv
