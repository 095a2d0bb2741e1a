/*
 * Test doubles around the view. A sandbox points the registry and the file dialogs at a temporary
 * folder. A host owns a document and a view of a fixed size, and draws the curve window into an
 * image. A fake frame keeps menu actions, command and update handlers and status panes in plain
 * containers. A script answers modal dialogs one step at a time. ViewSandbox and ModalScript
 * install themselves globally in their constructors and undo it in their destructors, in reverse
 * order.
 */
#include "tests/view/viewtestsupport.h"

#include "dialogs/modaldialog.h"
#include "records/listviewitems.h"
#include "records/registry.h"
#include "res/commandids.h"
#include "view/signalwnd.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>

#include <algorithm>


namespace zorv::test {

ViewSandbox::ViewSandbox()
{
    // The destructor undoes these two steps in reverse order.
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
    // Every open request gets this fixed file in the sandbox folder and reports success, without
    // showing any dialog.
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
    // The view is told the new count after each append, so it picks up rows added straight to the
    // list.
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
    // A size of zero or less in either dimension falls back to the window's own size.
    if (cx <= 0 || cy <= 0) {
        cx = w->width();
        cy = w->height();
    }
    QImage image(cx, cy, QImage::Format_RGB32);
    QPainter p(&image);
    // The window's font and a black pen of width 1 are set before DrawContents receives the
    // painter and the size.
    p.setFont(w->font());
    p.setPen(MakePen(Qt::black, 1));
    w->DrawContents(p, cx, cy);
    return image;
}

FakeFrame::FakeFrame()
{
    auto menu = [this](QMenu* parent, const char* title, std::initializer_list<int> ids) {
        // Each item's text is its command id, and its data holds the same id for FindMenuItem to
        // match.
        QMenu* m = parent ? parent->addMenu(title) : m_bar.addMenu(title);
        for (int id : ids)
            m->addAction(QString::number(id))->setData(id);
        return m;
    };
    QMenu* view = menu(nullptr, "View", {ID_SLOPE, ID_VIEW_STATUS_BAR, ID_VIEW_TOOLBAR, ID_SHOW_100});
    menu(view, "Calibration", {ID_CALIBRATED, ID_UNCALIBRATED});
    // The norm item goes straight into View, after the Calibration submenu.
    view->addAction(QString::number(ID_NORM))->setData(int(ID_NORM));
    menu(nullptr, "Debug", {ID_WATCH_TAIL, ID_DEBUG_COUNTER, ID_DEBUG_LED, ID_FILTER_OFF, ID_WF_ON_LIGHT});
    menu(nullptr, "File",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SAVE_CHECKED_RECORDS, ID_EXPORT_DATA,
          ID_IMPORT_FILE});
    menu(nullptr, "Edit", {ID_EDIT_RECORD, ID_DELETE_RECORDS, ID_FIND, ID_CHECK_ALL, ID_UNCHECK_ALL, ID_INVERT_CHECKS});
}

QAction* FakeFrame::FindMenuItem(int id) const
{
    // findChildren searches recursively, so submenus such as Calibration are covered. The first
    // action whose data equals id is returned.
    for (QMenu* m : m_bar.findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->data().toInt() == id)
                return a;
    return nullptr;
}

bool FakeFrame::Checked(int id)
{
    QAction* a = FindMenuItem(id);
    // A missing item counts as unchecked.
    return a && a->isChecked();
}

bool FakeFrame::Enabled(int id)
{
    QAction* a = FindMenuItem(id);
    return a && a->isEnabled();
}

void FakeFrame::OpenMenus()
{
    for (auto& [id, update] : m_updates)
        if (QAction* a = FindMenuItem(id))
            update(a);
}

bool FakeFrame::AddIndicator(unsigned nID, int nIndex)
{
    // Panes are numbered from 1 and must arrive in order: with two ids recorded, the next must
    // have index 3. m_nRefused lets a test make one id fail.
    if (nID == m_nRefused || nIndex != int(m_ids.size()) + 1)
        return false;
    m_ids.push_back(nID);
    return true;
}

int FakeFrame::CommandToIndex(unsigned nID) const
{
    auto it = std::find(m_ids.begin(), m_ids.end(), nID);
    // Returns the pane index counted from 1, or -1 for an id never added.
    return it == m_ids.end() ? -1 : int(it - m_ids.begin()) + 1;
}

bool FakeFrame::AddControl(QWidget* w, unsigned nID, bool)
{
    w->setParent(&m_host);
    m_controls[nID] = w;
    return true;
}

ModalScript::ModalScript()
{
    SetModalRunner([this](QDialog& dlg) {
        // With no step left, the dialog is counted and rejected.
        if (m_steps.empty()) {
            ++m_nUnscripted;
            return int(QDialog::Rejected);
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dlg);
    });
}

ModalScript::~ModalScript() { SetModalRunner({}); }

ModalScript& ModalScript::Then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

int PressOk(QDialog& dlg)
{
    // Because the result is preset to Rejected, it becomes Accepted only if the dialog's accept
    // runs through to completion.
    dlg.setResult(QDialog::Rejected);
    dlg.accept();
    return dlg.result();
}

} // namespace zorv::test
