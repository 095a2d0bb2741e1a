#pragma once
// The record list of the main window: a table over the document's records
// that reads each row's texts, check box and colours from its record when
// the row is painted, and the colour slots that give the drawn records their
// curve colours.
#include "plot/plotroutines.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <vector>

namespace zorv {

class CListDataItem;
class CZorvDoc;
class ListViewItems;

// Dark colours take the highlight-text colour for the row's text.
bool IsDarkColor(COLORREF c);

// Slot k holds the display index of the record drawn in colour k + 1, or -1.
class CColorSlots {
public:
    using RecordAt = std::function<CListDataItem*(int nRow)>;

    CColorSlots() { Reset(); }
    void Reset();
    int Slot(int k) const { return m_slots[k]; }

    // After a change of the selection (rows in ascending order): a row that
    // stays selected keeps its colour, rows no longer selected give theirs
    // back, and newcomers take the lowest free colours, ten rows at most.
    void Update(const std::vector<int>& selected, const RecordAt& record);
    // Every record's colour index 0 and every slot free.
    void Clear(ListViewItems* pList);

private:
    int m_slots[kColorSlots];
};

// The rows of the document's records. The row count is what the record
// list was last told; a row without a record shows nothing.
class CRecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { COL_NAME, COL_COMMENT, COL_DOSE, COL_UNIT, COL_INDUCER, COL_DATE, COL_CHANNEL, COL_COUNT };
    // The list control's text buffer holds this many units with the zero.
    static constexpr int kTextMax = 260;

    CRecordListModel(CZorvDoc* pDoc, QObject* parent);

    // Growth inserts rows, so that the selection of the rows before stays;
    // anything else resets the list. True when it was reset.
    bool SetRowCount(int n);
    // All rows again from their records (after a reload).
    void Reload();

    static QString CellText(const CListDataItem& r, int nRow, int nColumn);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Inverts the record's check box and repaints its row.
    void ToggleCheck(int nRow);
    void RowChanged(int nRow);

private:
    CListDataItem* RecordAt(int nRow) const;

    CZorvDoc* m_pDoc;
    int m_nRows = 0;
};

// The table: whole rows are selected, each row shows its record's colour even
// while selected, and the current row carries a focus frame.
class CRecordListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CRecordListCtrl(CRecordListModel* pModel, QWidget* parent);
    CRecordListModel* Model() const { return m_pModel; }
    // The selected rows in ascending order.
    std::vector<int> SelectedRows() const;
    // The row of the selection mark, or -1.
    int SelectionMark() const;
    // The width of a column in the list's font: at least its title's, and
    // for the date a whole date and time.
    int ColumnWidth(int nColumn) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CRecordListModel* m_pModel;
};

} // namespace zorv
