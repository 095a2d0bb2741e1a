/*
 * Implements a status bar that keeps its panes in its own list of CPaneInfo, lays them out and
 * paints them by hand, and holds optional child widgets over their panes. SetIndicators builds the
 * list from text ids. The other setters change one entry, then RepositionControls moves each
 * attached widget to the GetControlRect of its pane, and update repaints. GetItemRect computes all
 * layout from the current width: fixed widths plus borders, with the spare room given to the first
 * stretching pane. Attached widgets are found by pane id, so they follow their pane when panes are
 * inserted.
 */
#include "app/controlstatusbar.h"

#include "res/texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <qdrawutil.h>

namespace zorv {
namespace {

constexpr int kEdge = 2;   // the system's edge width
constexpr int kGap = 2;    // between two panes
constexpr int kTop = 2;    // above the panes

} // namespace

CControlStatusBar::CControlStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    // The grip's room is kept free at the right edge in GetItemRect and GetControlRect.
    setSizeGripEnabled(true);
    // A prompt from the menus or the tool bar replaces the message pane's text.
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

CControlStatusBar::~CControlStatusBar()
{
    // Widgets marked bAutoDestroy are deleted here. The others are detached if they are still
    // parented to the bar, so that Qt's child deletion does not destroy them. QPointer makes any
    // widget that is already gone be skipped.
    for (PaneControl* p : m_arrControls) {
        if (p->hWnd) {
            p->hWnd->hide();
            if (p->bAutoDestroy)
                delete p->hWnd.data();
            else if (p->hWnd->parent() == this)
                p->hWnd->setParent(nullptr); // its owner deletes it
        }
        delete p;
    }
    m_arrControls.clear();
}

int CControlStatusBar::TextWidth(const QString& text) const
{
    // Empty text gives width 0 without measuring.
    return text.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(text);
}

bool CControlStatusBar::SetIndicators(const unsigned* pIds, int nCount)
{
    // A negative count, or a null array with a nonzero count, is refused before anything changes.
    if (nCount < 0 || (nCount > 0 && !pIds))
        return false;
    std::vector<CPaneInfo> panes(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        CPaneInfo& p = panes[static_cast<size_t>(i)];
        p.nID = pIds[i];
        // Only an id-0 pane at index 0 becomes the stretching, borderless message pane; an id-0
        // pane anywhere else keeps width 0 and style 0.
        if (p.nID != 0) { // 0: a pane reached by index only
            p.strText = LoadText(static_cast<int>(p.nID));
            p.cxWidth = TextWidth(p.strText);
        } else if (i == 0) {
            p.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
        }
    }
    // The new list replaces the old one whole, so the styles, widths, texts and hidden flags of
    // earlier panes are lost; AddIndicator restores them afterwards.
    m_panes = std::move(panes);
    updateGeometry();
    update();
    return true;
}

int CControlStatusBar::CommandToIndex(unsigned nID) const
{
    // The first match wins; if ids repeat, a later pane with the same id is never found by id.
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == nID)
            return static_cast<int>(i);
    return -1;
}

unsigned CControlStatusBar::GetItemID(int nIndex) const
{
    // An out-of-range index gives 0, the same value as the message pane's id.
    return (nIndex >= 0 && nIndex < GetCount()) ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

bool CControlStatusBar::AddIndicator(unsigned nID, int nIndex)
{
    const int nCount = GetCount();
    // nIndex may equal the count, which appends; an id that is already present is refused so that
    // id lookups stay unique.
    if (nIndex < 0 || nIndex > nCount || CommandToIndex(nID) >= 0)
        return false;

    // Example: with 3 panes and nIndex 1, slot 0 copies old 0, slot 1 holds the new id, and slots
    // 2 and 3 copy old 1 and 2.
    std::vector<CPaneInfo> copies(static_cast<size_t>(nCount) + 1);
    std::vector<unsigned> ids(static_cast<size_t>(nCount) + 1);
    for (int i = 0; i <= nCount; ++i) {
        if (i == nIndex) {
            copies[static_cast<size_t>(i)].nID = nID;
        } else {
            const int nOld = i < nIndex ? i : i - 1;
            copies[static_cast<size_t>(i)] = m_panes[static_cast<size_t>(nOld)];
            copies[static_cast<size_t>(i)].nFlags = m_panes[static_cast<size_t>(nOld)].nFlags;
        }
        ids[static_cast<size_t>(i)] = copies[static_cast<size_t>(i)].nID;
    }
    // SetIndicators resets every pane from its id's text; the loop after it puts back each old
    // pane's style, width, text and hidden flag.
    if (!SetIndicators(ids.data(), nCount + 1))
        return false;
    for (int i = 0; i <= nCount; ++i) {
        if (i == nIndex)
            continue;
        // SetPaneInfoEx carries no flags, so nFlags is copied back separately.
        SetPaneInfoEx(i, &copies[static_cast<size_t>(i)]);
        m_panes[static_cast<size_t>(i)].nFlags = copies[static_cast<size_t>(i)].nFlags;
    }
    // Widgets are moved only after all panes are back, since an insertion shifts the x of every
    // later pane.
    RepositionControls();
    return true;
}

bool CControlStatusBar::AddControl(QWidget* pWnd, unsigned nPaneID, bool bAutoDestroy)
{
    // Refused when no pane has the id; the widget is then neither reparented nor kept.
    if (CommandToIndex(nPaneID) < 0)
        return false;
    auto* p = new PaneControl;
    p->hWnd = pWnd;
    p->nPaneID = nPaneID;
    p->bAutoDestroy = bAutoDestroy;
    // Reparented to the bar so that its geometry is in the bar's coordinates.
    if (pWnd && pWnd->parentWidget() != this)
        pWnd->setParent(this);
    m_arrControls.push_back(p);
    RepositionControls();
    return true;
}

bool CControlStatusBar::GetPaneInfoEx(int nIndex, CPaneInfo* pInfo) const
{
    if (nIndex < 0 || nIndex >= GetCount() || !pInfo)
        return false;
    const CPaneInfo& p = m_panes[static_cast<size_t>(nIndex)];
    pInfo->nID = p.nID;
    pInfo->nStyle = p.nStyle;
    pInfo->cxWidth = p.cxWidth;
    pInfo->strText = p.strText;
    return true;
}

bool CControlStatusBar::SetPaneInfoEx(int nIndex, const CPaneInfo* pInfo)
{
    if (nIndex < 0 || nIndex >= GetCount() || !pInfo)
        return false;
    // The style is applied before the text; SetPaneInfo also enables or disables the pane's
    // widgets and repositions them.
    SetPaneInfo(nIndex, pInfo->nID, pInfo->nStyle, pInfo->cxWidth);
    SetPaneText(nIndex, pInfo->strText, true);
    return true;
}

void CControlStatusBar::SetPaneInfo(int nIndex, unsigned nID, unsigned nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    CPaneInfo& p = m_panes[static_cast<size_t>(nIndex)];
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxWidth = cxWidth;
    // The disabled style disables the attached widgets, matched by pane id; paint also skips the
    // text of a disabled pane.
    EnableControl(nIndex, (nStyle & SBPS_DISABLED) == 0);
    RepositionControls();
    update();
}

void CControlStatusBar::GetPaneInfo(int nIndex, unsigned& nID, unsigned& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const CPaneInfo& p = m_panes[static_cast<size_t>(nIndex)];
    nID = p.nID;
    nStyle = p.nStyle;
    cxWidth = p.cxWidth;
}

void CControlStatusBar::SetPaneWidth(int nIndex, int cxWidth)
{
    CPaneInfo info;
    if (!GetPaneInfoEx(nIndex, &info))
        return;
    info.cxWidth = cxWidth;
    SetPaneInfoEx(nIndex, &info);
}

bool CControlStatusBar::SetPaneText(int nIndex, const QString& text, bool bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return false;
    // With bUpdate false the text is only stored, for the next repaint.
    m_panes[static_cast<size_t>(nIndex)].strText = text;
    if (bUpdate)
        update(GetItemRect(nIndex));
    return true;
}

QString CControlStatusBar::GetPaneText(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetCount()) ? m_panes[static_cast<size_t>(nIndex)].strText : QString();
}

void CControlStatusBar::EnableControl(int nIndex, bool bEnable)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Widgets are matched by the pane's id, not its index, and every widget with that id follows.
    const unsigned nID = m_panes[static_cast<size_t>(nIndex)].nID;
    for (PaneControl* p : m_arrControls)
        if (p->nPaneID == nID && p->hWnd)
            p->hWnd->setEnabled(bEnable);
}

void CControlStatusBar::SetPaneHidden(int nIndex, bool bHidden)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    unsigned& nFlags = m_panes[static_cast<size_t>(nIndex)].nFlags;
    // Only SBPF_HIDDEN changes; other flags stay as they are.
    nFlags = bHidden ? (nFlags | SBPF_HIDDEN) : (nFlags & ~SBPF_HIDDEN);
    RepositionControls();
    update();
}

bool CControlStatusBar::IsPaneHidden(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() && (m_panes[static_cast<size_t>(nIndex)].nFlags & SBPF_HIDDEN);
}

QRect CControlStatusBar::GetItemRect(int nIndex) const
{
    const int nCount = GetCount();
    if (nIndex < 0 || nIndex >= nCount)
        return QRect();
    // Room kept for the size grip: the small icon size plus one edge.
    const int nGrip = isSizeGripEnabled() ? style()->pixelMetric(QStyle::PM_SmallIconSize) + kEdge : 0;
    int nFixed = 0;
    int nStretch = -1;
    int nShown = 0;
    for (int i = 0; i < nCount; ++i) {
        const CPaneInfo& p = m_panes[static_cast<size_t>(i)];
        if (p.nFlags & SBPF_HIDDEN)
            continue;
        if ((p.nStyle & SBPS_STRETCH) && nStretch < 0)
            nStretch = i;
        // Each shown pane needs its width plus three edges, plus a gap before every pane but the
        // first. Example: shown widths 0 (stretch), 40 and 40 give 6 + 48 + 48 = 102.
        nFixed += p.cxWidth + 3 * kEdge + (nShown++ > 0 ? kGap : 0);
    }
    // The spare width is never negative and goes only to the first stretching pane; in a bar that
    // is too narrow, panes keep their full width and run under the grip.
    const int nExtra = std::max(0, width() - nGrip - nFixed);
    const int nHeight = std::max(0, height() - kTop - 1);
    int x = 0;
    for (int i = 0; i < nCount; ++i) {
        const CPaneInfo& p = m_panes[static_cast<size_t>(i)];
        if (p.nFlags & SBPF_HIDDEN) {
            if (i == nIndex)
                return QRect(x, kTop, 0, nHeight);
            continue;
        }
        int w = p.cxWidth + 3 * kEdge + (i == nStretch ? nExtra : 0);
        if (i == nIndex)
            return QRect(x, kTop, w, nHeight);
        // x advances only past shown panes.
        x += w + kGap;
    }
    return QRect();
}

QRect CControlStatusBar::GetControlRect(int nIndex) const
{
    QRect r = GetItemRect(nIndex);
    if (r.isNull())
        return r;
    const CPaneInfo& p = m_panes[static_cast<size_t>(nIndex)];
    // The last pane has no neighbour to its right. A fixed one keeps exactly its width plus
    // borders, and a stretching one ends just left of the grip whatever the other widths are.
    if (nIndex == GetCount() - 1) {
        if (!(p.nStyle & SBPS_STRETCH)) {
            r.setRight(r.left() + p.cxWidth + 3 * kEdge - 1);
        } else {
            int right = width();
            if (isSizeGripEnabled())
                right -= style()->pixelMetric(QStyle::PM_SmallIconSize) + kEdge;
            r.setRight(right - 1);
        }
    }
    // Borderless panes are inset by only 1 pixel vertically, which gives the widget more height;
    // framed panes are inset by the edge width on all sides.
    if (p.nStyle & SBPS_NOBORDERS)
        r.adjust(kEdge, 1, -kEdge, -1);
    else
        r.adjust(kEdge, kEdge, -kEdge, -kEdge);
    return r;
}

void CControlStatusBar::RepositionControls()
{
    for (PaneControl* p : m_arrControls) {
        // Widgets that were deleted elsewhere, or whose pane id is gone, are skipped and stay
        // where they were.
        if (!p->hWnd)
            continue;
        const int nIndex = CommandToIndex(p->nPaneID);
        if (nIndex < 0)
            continue;
        p->hWnd->setGeometry(GetControlRect(nIndex));
        // Each pass shows the widget again, even one that was hidden from outside.
        p->hWnd->show();
        p->hWnd->update();
    }
}

void CControlStatusBar::SetMinHeight(int cy)
{
    m_nMinHeight = cy;
    // Also stored, because sizeHint and minimumSizeHint raise their heights to it.
    setMinimumHeight(cy);
    updateGeometry();
}

void CControlStatusBar::SetIdleText(const QString& text)
{
    m_strIdle = text;
    update();
}

QSize CControlStatusBar::sizeHint() const
{
    QSize s = QStatusBar::sizeHint();
    // Tall enough for one line of text inside the pane borders and the top margin.
    const int h = QFontMetrics(font()).height() + 2 * kEdge + kTop + 2;
    s.setHeight(std::max({s.height(), h, m_nMinHeight}));
    return s;
}

QSize CControlStatusBar::minimumSizeHint() const
{
    QSize s = QStatusBar::minimumSizeHint();
    s.setHeight(std::max(s.height(), m_nMinHeight));
    return s;
}

void CControlStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption opt;
    opt.initFrom(this);
    for (int i = 0; i < GetCount(); ++i) {
        const CPaneInfo& p = m_panes[static_cast<size_t>(i)];
        if (p.nFlags & SBPF_HIDDEN)
            continue;
        QRect r = GetItemRect(i);
        if (!(p.nStyle & SBPS_NOBORDERS))
            qDrawShadePanel(&painter, r, opt.palette, !(p.nStyle & SBPS_POPOUT), 1);
        // A disabled pane keeps its frame but shows no text; the lock key panes use this for keys
        // that are off.
        if (p.nStyle & SBPS_DISABLED)
            continue;
        QString text = p.strText;
        // Pane 0 shows, in this order of preference, a prompt from the menus or tool bar, then its
        // own text, then the idle text.
        if (i == 0) {
            if (!currentMessage().isEmpty())
                text = currentMessage();
            else if (text.isEmpty())
                text = m_strIdle;
        }
        painter.setPen(opt.palette.color(QPalette::WindowText));
        painter.drawText(r.adjusted(kEdge + 1, 0, -kEdge, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         text);
    }
}

void CControlStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // Pane positions depend on the width, so the widgets are moved on every resize.
    RepositionControls();
}

} // namespace zorv
