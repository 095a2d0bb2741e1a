/*
 * Shows the document's records as a table whose cells are read from the records on demand under
 * g_csRecords, and keeps the colour slots that tie selected rows to curve colours.
 * CColorSlots::Update maps a selection onto slots and writes each record's colour index. The
 * model's data then turns that index into the row's background and text colour, and the delegate
 * keeps that colour even on selected rows. The view toggles checks by key and draws one focus
 * frame over the current row. The model repaints a row after a check change.
 */
#include "view/recordlist.h"

#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/texts.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <algorithm>
#include <mutex>

namespace zorv {
namespace {

struct ColumnInfo {
    int nTextId;
    Qt::Alignment align;
    int nWidth;
};
// Indexed by Column: the title's text id, the alignment and the base width for a 6-pixel digit,
// which ColumnWidth scales.
constexpr ColumnInfo kColumns[CRecordListModel::COL_COUNT] = {
    {32924, Qt::AlignLeft, 120}, {32925, Qt::AlignLeft, 120}, {32926, Qt::AlignRight, 60},
    {32940, Qt::AlignLeft, 30},  {33010, Qt::AlignLeft, 60},  {32927, Qt::AlignLeft, 100},
    {32928, Qt::AlignLeft, 60},
};

// Only measurement rows, raw or not, fill the dose, unit and inducer columns.
bool HasDose(const CListDataItem& r) { return r.m_nType == RECORD_MEASUREMENT || r.m_nType == RECORD_RAW_MEASUREMENT; }

// Rows that carry a colour paint it even while selected, so that the list
// stays the legend of the graphs; the current row gets a whole-row frame
// from the table instead of a frame per cell.
class CRowColorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The whole cell is painted first; afterwards only the check box is painted over it.
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (!(o.features & QStyleOptionViewItem::HasCheckIndicator))
            return;
        // The style draws the check mark in the row's text colour, white on
        // the dark rows, pale in the light box; the box is drawn again as on
        // a plain row: a dark mark in a light box, whatever the row's colour.
        const QWidget* widget = o.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem box = o;
        // The box takes the indicator's rect as the style lays it out for this cell, and the
        // original palette, not the one initStyleOption recoloured.
        box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, widget);
        box.palette = option.palette;
        // Selection, focus and old check states are cleared, and then the state is set from the
        // check state alone.
        box.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off |
                       QStyle::State_NoChange);
        switch (o.checkState) {
        case Qt::Unchecked: box.state |= QStyle::State_Off; break;
        case Qt::PartiallyChecked: box.state |= QStyle::State_NoChange; break;
        case Qt::Checked: box.state |= QStyle::State_On; break;
        }
        painter->save();
        // The row colour is filled under the box first, so that the mark drawn in the row's text
        // colour is covered.
        if (o.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(box.rect, o.backgroundBrush);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Focus is dropped from every cell because paintEvent draws one frame over the whole row.
        // Coloured rows also lose the selected state so their colour shows, and their text takes
        // the foreground role or the palette's text colour.
        option->state &= ~QStyle::State_HasFocus;
        if (index.data(Qt::BackgroundRole).isValid()) {
            option->state &= ~QStyle::State_Selected;
            const QVariant fg = index.data(Qt::ForegroundRole);
            const QColor text = fg.isValid() ? fg.value<QBrush>().color() : option->palette.color(QPalette::Text);
            option->palette.setColor(QPalette::Text, text);
        }
    }
};

} // namespace

bool IsDarkColor(COLORREF c)
{
    // Red is in the low byte, then green, then blue. For example, 0x808080 averages 128 and is
    // light, while 0x7F7F7F averages 127 and is dark.
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    return (r + g + b) / 3 <= 127;
}

void CColorSlots::Reset() { std::fill(std::begin(m_slots), std::end(m_slots), -1); }

// There are two passes. In the first, each selected row that already holds a slot keeps it in
// newSlots and its old slot is marked -1, while rows without a slot queue as newcomers. For
// example, with slots {3, 7} and selection {3, 5}: row 3 keeps colour 1, and row 5 queues. In the
// second pass, row 5 takes the free slot 1 (colour 2), and row 7, still in the old slots, is reset
// to 0.
void CColorSlots::Update(const std::vector<int>& selected, const RecordAt& record)
{
    int newSlots[kColorSlots];
    std::fill(std::begin(newSlots), std::end(newSlots), -1);
    std::vector<int> newcomers;
    for (int row : selected) {
        int* kept = std::find(std::begin(m_slots), std::end(m_slots), row);
        if (kept != std::end(m_slots)) {
            // The slot's position is k; its colour index is k + 1, and 0 means no colour.
            const int k = int(kept - m_slots);
            newSlots[k] = row;
            *kept = -1;
            if (CListDataItem* r = record(row))
                r->SetColorIndex(k + 1);
        } else if (newcomers.size() < size_t(kColorSlots)) {
            newcomers.push_back(row);
        }
    }
    for (int k = 0; k < kColorSlots; ++k) {
        if (m_slots[k] != -1)
            if (CListDataItem* r = record(m_slots[k]))
                r->SetColorIndex(0);
        // Because there are never more than kColorSlots newcomers, k also serves as the newcomer
        // index.
        if (size_t(k) >= newcomers.size())
            continue;
        const int row = newcomers[size_t(k)];
        int* free = std::find(std::begin(newSlots), std::end(newSlots), -1);
        CListDataItem* r = record(row);
        if (free == std::end(newSlots)) { // every colour is kept by a row
            if (r)
                r->SetColorIndex(0);
            continue;
        }
        *free = row;
        if (r)
            r->SetColorIndex(int(free - newSlots) + 1);
    }
    std::copy(std::begin(newSlots), std::end(newSlots), m_slots);
}

void CColorSlots::Clear(ListViewItems* pList)
{
    Reset();
    if (!pList)
        return;
    // Resets every record, not only the slotted ones, so no stale colour index survives.
    for (CListDataItem& r : pList->m_arrListData)
        r.SetColorIndex(0);
}

CRecordListModel::CRecordListModel(CZorvDoc* pDoc, QObject* parent)
    : QAbstractTableModel(parent), m_pDoc(pDoc)
{
}

bool CRecordListModel::SetRowCount(int n)
{
    // A negative count counts as 0. Going from 5 to 8 rows inserts rows 5..7 and returns false.
    // Going from 0 to 3, or from 8 to 4, resets and returns true. The same count only repaints
    // every cell, so changed records show.
    n = std::max(0, n);
    if (n == m_nRows) {
        if (n > 0)
            emit dataChanged(index(0, 0), index(n - 1, COL_COUNT - 1));
        return false;
    }
    if (n > m_nRows && m_nRows > 0) {
        beginInsertRows(QModelIndex(), m_nRows, n - 1);
        m_nRows = n;
        endInsertRows();
        return false;
    }
    beginResetModel();
    m_nRows = n;
    endResetModel();
    return true;
}

void CRecordListModel::Reload()
{
    beginResetModel();
    endResetModel();
}

CListDataItem* CRecordListModel::RecordAt(int nRow) const
{
    // Null when the document or its record list is missing, or when the row has no record.
    ListViewItems* pList = m_pDoc ? m_pDoc->GetRecords() : nullptr;
    return pList ? pList->GetAt(nRow) : nullptr;
}

QString CRecordListModel::CellText(const CListDataItem& r, int nRow, int nColumn)
{
    QString s;
    switch (nColumn) {
    case COL_NAME:
        // Rows are numbered from 1 in the name. The dose is shown at two decimals, the unit is cut
        // to 7 and the inducer to 15 units, and the channel is shown one-based.
        s = QString::asprintf("%i. ", nRow + 1) + r.m_strName;
        break;
    case COL_COMMENT:
        s = r.m_strComment;
        break;
    case COL_DOSE:
        if (HasDose(r))
            s = QString::asprintf("%.2f", double(r.GetDose()));
        break;
    case COL_UNIT:
        if (HasDose(r))
            s = r.GetUnit().left(7);
        break;
    case COL_INDUCER:
        if (HasDose(r))
            s = r.GetInducer().left(15);
        break;
    case COL_DATE: {
        const RecordTime& t = r.m_timeRecord;
        s = QString::asprintf("%02d.%02d.%d %02d:%02d:%02d", t.day, t.month, int(t.year), t.hour, t.minute, t.second);
        break;
    }
    case COL_CHANNEL:
        s = QString::asprintf("%i", int(r.m_nChannel) + 1);
        break;
    default:
        break;
    }
    // Text is cut to kTextMax - 1 = 259 units. If the last kept unit, index 258, is a high
    // surrogate, it is dropped too.
    if (s.size() >= kTextMax) {
        int n = kTextMax - 1;
        if (s[n - 1].isHighSurrogate())
            --n; // no half of a pair
        s.truncate(n);
    }
    return s;
}

int CRecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }
int CRecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COL_COUNT; }

QVariant CRecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Alignment comes from the column table alone, before the lock and the record lookup.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[index.column()].align | Qt::AlignVCenter);
    // Under the lock that every saver holds while it adds its record.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const CListDataItem* r = RecordAt(index.row());
    if (!r)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(*r, index.row(), index.column());
    case Qt::CheckStateRole:
        if (index.column() == COL_NAME)
            return r->m_bChecked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::BackgroundRole:
        // A colour index from 1 to kColorSlots picks kCurveColors at that index; any other index
        // gives no background.
        if (r->m_nColorIndex > 0 && r->m_nColorIndex <= kColorSlots)
            return QBrush(ColorFromRef(kCurveColors[r->m_nColorIndex]));
        return QVariant();
    case Qt::ForegroundRole:
        // Only dark row colours change the text colour; light rows keep the normal text.
        if (r->m_nColorIndex > 0 && r->m_nColorIndex <= kColorSlots && IsDarkColor(kCurveColors[r->m_nColorIndex]))
            return QBrush(QApplication::palette().color(QPalette::HighlightedText));
        return QVariant();
    default:
        return QVariant();
    }
}

bool CRecordListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the name column's check state can be set; everything else is refused.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != COL_NAME)
        return false;
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    CListDataItem* r = RecordAt(index.row());
    if (!r)
        return false;
    // Any value other than Qt::Checked, a partial state included, unchecks.
    r->m_bChecked = value.toInt() == Qt::Checked ? 1 : 0;
    RowChanged(index.row());
    return true;
}

void CRecordListModel::ToggleCheck(int nRow)
{
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        CListDataItem* r = RecordAt(nRow);
        if (!r)
            return;
        // The lock is held only while the record changes; the repaint signal is sent after it is
        // released.
        r->m_bChecked = r->m_bChecked ? 0 : 1;
    }
    RowChanged(nRow);
}

void CRecordListModel::RowChanged(int nRow)
{
    // Rows outside the current count are ignored, so index() is asked only for rows that exist.
    if (nRow >= 0 && nRow < m_nRows)
        emit dataChanged(index(nRow, 0), index(nRow, COL_COUNT - 1));
}

Qt::ItemFlags CRecordListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == COL_NAME)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical and out-of-range sections fall to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= COL_COUNT)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles start at the left, so that a narrow column shows the start of its
    // title.
    if (role == Qt::DisplayRole)
        return LoadText(kColumns[section].nTextId);
    return QVariant();
}

CRecordListCtrl::CRecordListCtrl(CRecordListModel* pModel, QWidget* parent)
    : QTableView(parent), m_pModel(pModel)
{
    setObjectName(QStringLiteral("RecordList"));
    setModel(pModel);
    setItemDelegate(new CRowColorDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setWordWrap(false);
    // With editing off, checks change only through the delegate's own handling of the box, through
    // setData, or through Space and Insert.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    // Rows are the font's height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    for (int c = 0; c < CRecordListModel::COL_COUNT; ++c)
        horizontalHeader()->resizeSection(c, ColumnWidth(c));
}

int CRecordListCtrl::ColumnWidth(int nColumn) const
{
    // The widths are those of a font whose digits are 6 pixels wide; a wider
    // font widens them alike. No column is narrower than its title, and the
    // date column holds a whole date and time.
    const QFontMetrics fm = fontMetrics();
    // The scale never falls below 1, so a narrow font keeps the base widths. For example, a digit
    // 9 pixels wide gives 1.5, and a base of 120 becomes 180.
    const double scale = std::max(1.0, fm.horizontalAdvance(QLatin1Char('0')) / 6.0);
    int width = std::max(static_cast<int>(kColumns[nColumn].nWidth * scale),
                         horizontalHeader()->sectionSizeHint(nColumn));
    if (nColumn == CRecordListModel::COL_DATE) {
        // The widest digit replaces every 0 in the sample, so any date fits.
        QChar widest = QLatin1Char('0');
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest))
                widest = QChar(d);
        QStyleOptionViewItem o;
        o.initFrom(this);
        o.features = QStyleOptionViewItem::HasDisplay;
        o.text = QStringLiteral("00.00.0000 00:00:00").replace(QLatin1Char('0'), widest);
        o.font = font();
        o.fontMetrics = fm;
        o.displayAlignment = kColumns[nColumn].align | Qt::AlignVCenter;
        const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).width();
        // The style's size for that text as a cell, plus one pixel for the grid line while the
        // grid is shown.
        width = std::max(width, cell + (showGrid() ? 1 : 0));
    }
    return width;
}

std::vector<int> CRecordListCtrl::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorted and made unique so that CColorSlots::Update gets ascending rows without repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CRecordListCtrl::SelectionMark() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void CRecordListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Space and Insert toggle the current row's check and are accepted even when there is no
    // current row, so the base view never acts on them.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Insert) {
        const int nRow = SelectionMark();
        if (nRow >= 0)
            m_pModel->ToggleCheck(nRow);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CRecordListCtrl::paintEvent(QPaintEvent* event)
{
    // Drawn on the viewport after the table and only while the view has focus. The frame surrounds
    // the first and last cells of the current row and is one pixel smaller on the right and bottom
    // so that it stays inside.
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    const QRect first = visualRect(m_pModel->index(current.row(), 0));
    const QRect last = visualRect(m_pModel->index(current.row(), CRecordListModel::COL_COUNT - 1));
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = first.united(last).adjusted(0, 0, -1, -1);
    o.backgroundColor = palette().color(QPalette::Base);
    QPainter p(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

} // namespace zorv
