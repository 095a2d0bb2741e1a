/*
 * Paints the curve window: the light-transmission and mean-radius graphs of the records selected
 * in the view's list, then the cursor's part over them. paintEvent draws into a buffer through
 * PaintWindow. PaintWindow keeps the graphs as an image keyed by everything they show, and redraws
 * that image only when the key changes. The cursor's part is drawn over the image every time. Both
 * steps read the records under the g_csRecords lock, and the cursor keeps the kept picture's value
 * ranges until the picture is redrawn.
 */
#include "view/signalwnd.h"

#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "view/recordlist.h"
#include "view/zorvview.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <mutex>
#include <tuple>

namespace zorv {

CSignalWnd::CSignalWnd(CZorvView* pView, QWidget* parent)
    : QWidget(parent), m_pView(pView)
{
    setObjectName(QStringLiteral("Signal"));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
    // The info window has this widget as its Qt parent, so it lives as long as the window;
    // DrawCursorPart fills its rows and shows or hides it.
    m_pInfoWnd = new CAdditionalInfoWnd(this);
    // Every pixel comes from the buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSignalWnd::~CSignalWnd() = default;

CRecordCurveCache& CSignalWnd::Cache() { return m_pView->GetCurveCache(); }

// A null list counts as no selection.
int CSignalWnd::CountSelectedItems(const CRecordListCtrl* pList)
{
    return pList ? int(pList->SelectedRows().size()) : 0;
}

CSignalWnd::Layout CSignalWnd::LayoutFor(int cx, int cy, int H)
{
    Layout l;
    // Example cx 800, cy 600, H 16: the light graph spans y 26 to 270 with its title at y 0; the
    // divider and radius title sit at y 316, one line below the middle; the radius graph spans y
    // 342 to 570; both run from x 75 to 725.
    l.rcRadius = {75, cy / 2 + 2 * H + 10, cx - 75, cy - 30};
    l.rcLight = {75, H + 10, cx - 75, cy / 2 - 30};
    l.ptLightTitle = {0, 0};
    l.ptRadiusTitle = {0, cy / 2 + H};
    l.yDivider = cy / 2 + H;
    return l;
}

GraphState CSignalWnd::State() const
{
    // Without a view the painter gets a default state; the literal flag always comes from the
    // window itself.
    GraphState s = m_pView ? m_pView->MakeGraphState() : GraphState();
    s.bLiteral = m_bLiteral;
    return s;
}

void CSignalWnd::CalcRangesOfSelection(const CRecordListCtrl* pList, ListViewItems* pItems, double* pLightMax,
                                       double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints,
                                       int nMode)
{
    // A null list gives an empty row list, so the ranges come from no records.
    const std::vector<int> rows = pList ? pList->SelectedRows() : std::vector<int>();
    CGraphPainter(State()).CalcRangesOfIndexList(&rows, pItems, pLightMax, pLightMin, pRadiusMax, pRadiusMin, pPoints,
                                                 nMode);
}

bool CSignalWnd::CalcCurveParametersAt(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord,
                                       bool bNormalise, bool bSmoothing, int nHalfInterval, CurveParams* res)
{
    // The literal drawing passes no cache, so the values are computed afresh rather than taken
    // from the view's kept curves.
    return CGraphPainter::CalcCurveParametersIn(m_bLiteral ? nullptr : &Cache(), nIndex, r, pps, bWholeRecord,
                                                bNormalise, bSmoothing, nHalfInterval, res);
}

namespace {

// The flags of the window's drawing, from the view.
struct WindowFlags {
    bool bImported = false, bPercent = false, bWhole = false, bSmoothing = false;
    int pps = 4;
};
// Percent scale is used only for calibrated, non-imported data, and smoothing is never applied to
// imported data.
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
    // Returns null when there is no document or it shows no curves yet; in that case the flags and
    // the background mode are left untouched.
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
    // The four-iterator std::equal treats lists of different lengths as unequal, and the order of
    // the limits counts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const NormLimit& x, const NormLimit& y) { return fields(x) == fields(y); });
}

} // namespace

// Everything the graphs of the window show; a picture made for one key is
// the picture for any equal key.
struct CSignalWnd::PictureKey {
    struct Record {
        // Buffer addresses stand for the curves' data, so the key follows the identity of the
        // buffers, not their contents.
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
        // flags is a raw array, so it is compared element by element; the other members use their
        // own ==.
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
    // m_pView must be non-null here; PaintWindow calls this only when it is.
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
    // A selected row without an item stays in rows but adds no Record, so rows still tells such
    // selections apart.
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
    // The fill comes first, so a window without shown curves is plain white instead of keeping the
    // last picture.
    dc.fillRect(QRect(0, 0, cx, cy), Qt::white);
    WindowFlags f;
    CZorvDoc* pDoc = ShownDocument(m_pView, dc, f);
    if (!pDoc)
        return;
    // The mutex is recursive, so this also works while PaintWindow already holds it.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const QPen entry = dc.pen();
    // The line height is measured on the painter's device, so the layout follows the target's font
    // and DPI.
    const int H = QFontMetrics(dc.font(), dc.device()).lineSpacing();
    const Layout l = LayoutFor(cx, cy, H);
    CGraphPainter painter(State());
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
    // The mean-radius graph (nGraph 1) is drawn first; the same parameters are then pointed at the
    // light rectangle for graph 0.
    painter.DrawGraph(&g);
    g.pRect = &l.rcLight;
    g.nGraph = 0;
    painter.DrawGraph(&g);

    DrawTextTopLeft(dc, l.ptLightTitle, LoadText(IDS_LIGHT_TRANSMISSION));
    DrawTextTopLeft(dc, l.ptRadiusTitle, LoadText(IDS_MEAN_RADIUS));
    // DrawGraph may leave another pen set, so the divider is drawn in the pen the painter came
    // with.
    dc.setPen(entry);
    dc.drawLine(0, l.yDivider, cx, l.yDivider);
}

void CSignalWnd::DrawCursorPart(QPainter& dc, int cx, int cy, const std::vector<int>* pRows)
{
    // The previous drawing's rows are cleared first, so the popup lists only this drawing's
    // records.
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
    GraphRanges rg;
    CursorRanges& kept = m_cursorRanges;
    // With the kept picture's rows the ranges change only when the picture is redrawn, and
    // PaintWindow clears bKept at that point. A fresh drawing without pRows computes them every
    // time.
    if (pRows && kept.bKept) {
        rg = {kept.lmax, kept.lmin, kept.rmax, kept.rmin, kept.points};
    } else {
        CGraphPainter(State()).CalcRangesOfIndexList(&rows, pDoc->GetRecords(), &rg.lmax, &rg.lmin, &rg.rmax,
                                                     &rg.rmin, &rg.points, RangeModeOf(f.bPercent, f.bWhole));
        if (pRows) // the picture's ranges while it is kept
            kept = {true, rg.lmax, rg.lmin, rg.rmax, rg.rmin, rg.points};
    }
    const int H = QFontMetrics(dc.font(), dc.device()).lineSpacing();
    int nRow = 0;
    // These are reset for each drawing: each record may set the popup, and the warning, line and
    // time are drawn once each, tracked in these two members.
    m_nPopup = CursorValues::POPUP_KEEP;
    m_nDrawnOnce = 0;
    for (int i : rows)
        DrawCursorValues(dc, i, rg.points, nRow, rg.lmax, rg.lmin, rg.rmax, rg.rmin, cx, cy, H, f.bPercent, f.bWhole,
                         f.bSmoothing, f.pps);
    // The popup is shown only when the last record that decided asked for it; if no record
    // decided, it stays POPUP_KEEP and is hidden.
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
    // In the literal drawing, or with no view to key a picture on, everything goes straight into
    // the target.
    if (m_bLiteral || !m_pView) {
        QPainter p(&target);
        setUp(p);
        DrawContents(p, cx, cy);
        return;
    }
    {
        // The key and the picture are made under one lock, so the picture matches the records the
        // key was read from.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        PictureKey key = CurrentKey(cx, cy, font());
        // For example, a resize changes the key's cx and cy, so the picture is redrawn; a cursor
        // move changes nothing in the key and reuses the image.
        if (!m_pPictureKey || !(key == *m_pPictureKey) || m_picture.size() != target.size()) {
            m_picture = QImage(target.size(), QImage::Format_RGB32);
            QPainter p(&m_picture);
            setUp(p);
            DrawGraphs(p, cx, cy);
            m_pPictureKey = std::make_unique<PictureKey>(std::move(key));
            // The new picture may show other records, so the cursor's kept ranges must be computed
            // again.
            m_cursorRanges.bKept = false;
        }
    }
    QPainter p(&target);
    p.drawImage(0, 0, m_picture);
    setUp(p);
    // The cursor works on the rows the picture was drawn for, not on a fresh selection, so its
    // values line up with the graphs shown.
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
    // Both paths of PaintWindow cover every pixel of the buffer, as the opaque paint attribute
    // requires.
    PaintWindow(m_buffer);
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

} // namespace zorv
