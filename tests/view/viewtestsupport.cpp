#include "tests/view/viewtestsupport.h"

#include "records/listviewitems.h"
#include "records/registry.h"
#include "view/signalwnd.h"

#include <QPainter>


namespace zorv::test {

ViewSandbox::ViewSandbox()
{
    Registry::SetBaseFolder(m_dir.filePath(QStringLiteral("registry")));
    SetFileDialogs(this);
}

ViewSandbox::~ViewSandbox()
{
    SetFileDialogs(nullptr);
    Registry::SetBaseFolder(QString());
}

bool ViewSandbox::GetOpenFileName(const FileDialogRequest&, QString& path)
{
    path = Path(QStringLiteral("opened.qzv"));
    return true;
}

bool ViewSandbox::GetSaveFileName(const FileDialogRequest&, QString& path)
{
    path = Path(QStringLiteral("saved.qzv"));
    return true;
}

ViewHost::ViewHost(int cx, int cy)
{
    m_view = std::make_unique<CZorvView>(&m_doc);
    m_view->resize(cx, cy);
    m_view->RecalcLayout(); // a hidden widget has its resize event only when shown
}

ViewHost::~ViewHost() { m_view.reset(); }

void ViewHost::Add(const CListDataItem& r)
{
    List().Add(r);
    m_view->SetRecordCount(List().GetCount());
}

void ViewHost::Select(const std::vector<int>& rows)
{
    CRecordListCtrl* list = m_view->GetListCtrl();
    QItemSelection sel;
    for (int row : rows)
        sel.select(list->model()->index(row, 0), list->model()->index(row, CRecordListModel::COL_COUNT - 1));
    list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

QImage ViewHost::Curves(int cx, int cy)
{
    CSignalWnd* w = m_view->GetSignalWnd();
    if (cx <= 0 || cy <= 0) {
        cx = w->width();
        cy = w->height();
    }
    QImage image(cx, cy, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(w->font());
    p.setPen(MakePen(Qt::black, 1));
    w->DrawContents(p, cx, cy);
    return image;
}

void SaveForReview(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZORV_REVIEW_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zorv::test
