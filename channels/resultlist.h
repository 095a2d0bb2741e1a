#pragma once
// The lists of the procedures' result dialogs: a read-only grid of
// left-aligned columns of fixed widths, filled row by row, and what their
// rows share: the saved results of one record type, the date column and the
// whole numbers typed into their edits.
#include "records/listdataitem.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <vector>

namespace zorv {

class CZorvDoc;
class ListViewItems;

struct ResultColumn {
    QString header;
    int width;
};

class CResultList : public QTableWidget {
    Q_OBJECT
public:
    // The list gets the object name of its control id.
    CResultList(int nID, const std::vector<ResultColumn>& columns, QWidget* pParent = nullptr);

    void DeleteAllItems() { setRowCount(0); }
    void AppendRow(const QStringList& texts);
    // The text of a cell; empty outside the rows.
    QString GetItemText(int nRow, int nColumn) const;
    // The texts of every column of a row.
    QStringList GetRowTexts(int nRow) const;
    int GetItemCount() const { return rowCount(); }
};

// A modeless dialog around a result list: made once, then shown and hidden;
// every showing and hiding fills the list anew, after the framework's handling.
class CResultListDlg : public QDialog {
    Q_OBJECT
protected:
    // The records come from the document, which is not owned.
    CResultListDlg(CZorvDoc* pDoc, int nIDD, QWidget* pParent);

    virtual void OnShowOrHide() = 0;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The document's record list, or null without a document.
    const ListViewItems* Records() const;

    CZorvDoc* m_pDoc;
};

// The records of the type in the list's array, newest first or oldest first;
// unless bAll, only those recorded today (the clock's date).
std::vector<const CListDataItem*> ResultRecords(const ListViewItems* pList, int nType, bool bAll, bool bNewestFirst);

// "dd.mm.yyyy hh:mm:ss".
QString FormatRecordTime(const RecordTime& t);

// The leading whole number of a text as the C library's atoi reads it
// (blanks, sign, digits), kept within int; 0 when there is none.
int TextToInt(const QString& text);

} // namespace zorv
