/*
 * Builds the read-only result grids of the procedure dialogs and the helpers their rows share.
 * CResultList sizes its fixed columns once, scaled to the font, and is filled row by row.
 * CResultListDlg calls its subclass's OnShowOrHide after each show and hide, so the list can be
 * refilled from the document's records, which ResultRecords picks by type and day.
 */
#include "channels/resultlist.h"

#include "lib/clock.h"
#include "records/zorvdoc.h"
#include "res/texts.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <climits>

namespace zorv {

CResultList::CResultList(int nID, const std::vector<ResultColumn>& columns, QWidget* pParent)
    : QTableWidget(0, static_cast<int>(columns.size()), pParent)
{
    setObjectName(QString::number(nID));
    setShowGrid(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The widths are those of a font whose digits are 6 pixels wide; a wider
    // font widens them alike, so that a date still fits its column.
    const double scale = std::max(1.0, fontMetrics().horizontalAdvance(QLatin1Char('0')) / 6.0);
    QStringList labels;
    int total = 0;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        // E.g. with a digit 9 pixels wide the scale is 1.5, so a column of 60 becomes 90; the
        // width is truncated to whole pixels.
        const int width = static_cast<int>(columns[size_t(c)].width * scale);
        labels << columns[size_t(c)].header;
        setColumnWidth(c, width);
        total += width;
    }
    setHorizontalHeaderLabels(labels);
    // Room for every column and the vertical scroll bar, no more.
    setFixedWidth(total + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
}

void CResultList::AppendRow(const QStringList& texts)
{
    const int row = rowCount();
    insertRow(row);
    // Texts beyond the column count are dropped. Columns without a text get no item and read back
    // as empty.
    for (int c = 0; c < columnCount() && c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setItem(row, c, item);
    }
}

QString CResultList::GetItemText(int nRow, int nColumn) const
{
    const QTableWidgetItem* p = item(nRow, nColumn);
    return p ? p->text() : QString();
}

CResultListDlg::CResultListDlg(CZorvDoc* pDoc, int nIDD, QWidget* pParent)
    : QDialog(pParent)
    , m_pDoc(pDoc)
{
    setObjectName(QString::number(nIDD));
    setWindowTitle(LoadText(nIDD));
    setModal(false);
}

void CResultListDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    OnShowOrHide();
}

void CResultListDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    OnShowOrHide();
}

const ListViewItems* CResultListDlg::Records() const { return m_pDoc ? m_pDoc->GetRecords() : nullptr; }

QStringList CResultList::GetRowTexts(int nRow) const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << GetItemText(nRow, c);
    return texts;
}

std::vector<const CListDataItem*> ResultRecords(const ListViewItems* pList, int nType, bool bAll, bool bNewestFirst)
{
    std::vector<const CListDataItem*> records;
    if (!pList)
        return records;
    // The date is read once before the loop, so every record is compared with the same day even if
    // the clock passes midnight meanwhile.
    const QDate today = Clock().CurrentDateTime().date();
    for (const CListDataItem& r : pList->m_arrListData) {
        if (r.m_nType != nType)
            continue;
        const RecordTime& t = r.m_timeRecord;
        if (!bAll && (int64_t(t.year) != today.year() || t.month != today.month() || t.day != today.day()))
            continue;
        records.push_back(&r);
    }
    // The records are collected in the array's order, and reversing that order puts the other end
    // first; nothing else is sorted.
    if (bNewestFirst)
        std::reverse(records.begin(), records.end());
    return records;
}

QString FormatRecordTime(const RecordTime& t)
{
    // Day, month and time fields are padded to two digits; the year is printed as it stands.
    return QString::asprintf("%02d.%02d.%d %02d:%02d:%02d", t.day, t.month, int(t.year), t.hour, t.minute, t.second);
}

int TextToInt(const QString& text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // At most one sign is taken, so "+" alone or "-x" gives 0 because no digits follow.
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i].unicode() - u'0');
        // Capping at INT_MAX + 1 keeps the sum from overflowing on long digit runs and still lets
        // "-2147483648" reach INT_MIN after negation.
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;
    }
    if (negative)
        v = -v;
    // A positive cap of INT_MAX + 1 clamps to INT_MAX, e.g. "99999999999" gives 2147483647, while
    // "  -12ab" gives -12.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace zorv
