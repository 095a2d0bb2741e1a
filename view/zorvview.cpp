#include "view/zorvview.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QThread>
#include <QTimerEvent>

namespace zorv {

// Owner-data rows: row i is the record at display index i of the document.
class CRecordListModel : public QAbstractTableModel {
public:
    explicit CRecordListModel(CZorvDoc* pDoc, QObject* parent)
        : QAbstractTableModel(parent), m_pDoc(pDoc) {}

    void SetRowCount(int n)
    {
        beginResetModel();
        m_nRows = std::max(0, n);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_nRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_pDoc || !index.isValid())
            return QVariant();
        const ListViewItems* pList = m_pDoc->GetRecords();
        const CListDataItem* pItem = pList ? pList->GetAt(index.row()) : nullptr;
        return pItem ? QVariant(pItem->m_strName) : QVariant();
    }

private:
    CZorvDoc* m_pDoc;
    int m_nRows = 0;
};

CZorvView::CZorvView(CZorvDoc* pDoc, QWidget* parent)
    : QWidget(parent), m_pDocument(pDoc)
{
    m_pModel = new CRecordListModel(pDoc, this);
    m_list = new QTableView(this);
    m_list->setModel(m_pModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->horizontalHeader()->setVisible(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->setVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    if (m_pDocument)
        m_pDocument->SetView(this);
    m_timeStart = QDateTime::currentSecsSinceEpoch();
    m_timer1.start(1000, this);
}

CZorvView::~CZorvView()
{
    if (m_pDocument && m_pDocument->GetView() == this)
        m_pDocument->SetView(nullptr);
}

void CZorvView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer1.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // So that a document is always open: once, a second after start. The
    // dialog is modal inside this tick; ticks meanwhile do not open it again.
    if (!m_bStartupOpenDone && QDateTime::currentSecsSinceEpoch() - m_timeStart >= 1) {
        m_bStartupOpenDone = true;
        if (m_pDocument)
            m_pDocument->OnFileOpen();
    }
}

void CZorvView::SetImportedMode(bool bImported) { m_bImported = bImported ? 1 : 0; }

void CZorvView::SetRecordCount(int nCount)
{
    // The counter and shape workers set it too: the list is changed on the
    // user-interface thread only, and the worker does not wait for it.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, nCount] { m_pModel->SetRowCount(nCount); }, Qt::QueuedConnection);
        return;
    }
    m_pModel->SetRowCount(nCount);
}

void CZorvView::ShowCurrentRecord(int nRow)
{
    m_list->setFocus();
    if (nRow < 0 || nRow >= m_pModel->rowCount(QModelIndex()))
        return;
    const QModelIndex index = m_pModel->index(nRow, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

int CZorvView::GetFirstSelectedRecord()
{
    int nFirst = -1;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        if (nFirst < 0 || index.row() < nFirst)
            nFirst = index.row();
    return nFirst;
}

void CZorvView::RedrawCurves() {}

void CZorvView::LeaveImportedMode()
{
    SetImportedMode(false);
    m_bImported = 0;
}

void CZorvView::SetMainWindowTitle(const QString& title)
{
    if (QWidget* w = window())
        w->setWindowTitle(title);
}

void CZorvView::AddToRecentFileList(const QString& path)
{
    if (m_fnRecent)
        m_fnRecent(path);
}

} // namespace zorv
