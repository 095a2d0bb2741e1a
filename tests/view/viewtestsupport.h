#pragma once
// A profile and prompt of their own per test, and a view over a document of
// records.
#include "lib/filedialogs.h"
#include "records/zorvdoc.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/reviewimage.h"
#include "tests/support/testprompt.h"
#include "view/zorvview.h"

#include <QImage>
#include <QMenuBar>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QDialog;

namespace zorv::test {

class ViewSandbox : public IFileDialogs {
public:
    ViewSandbox();
    ~ViewSandbox() override;
    bool GetOpenFileName(const FileDialogRequest&, QString& path) override;
    bool GetSaveFileName(const FileDialogRequest&, QString& path) override;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

// A document with records and its view, sized like a main window.
class ViewHost {
public:
    explicit ViewHost(int cx = 1000, int cy = 700);
    ~ViewHost();
    void Add(const CListDataItem& r);
    // Selects these rows (and no others), as the user does.
    void Select(const std::vector<int>& rows);
    ListViewItems& List() { return *m_doc.GetRecords(); }
    // The curve window's picture at its size, or at cx by cy.
    QImage Curves(int cx = 0, int cy = 0);

    ViewSandbox m_box;
    CZorvDoc m_doc;
    std::unique_ptr<CZorvView> m_view;
};

// A frame with a menu bar (File, Edit, View and Debug items of the view's
// commands) and a status bar that records its panes.
class FakeFrame : public IViewFrame, public IStatusPanes {
public:
    FakeFrame();
    QAction* FindMenuItem(int id) const override;
    bool Checked(int id);
    bool Enabled(int id);
    void Run(int id) { m_commands.at(id)(); }
    // The menus open: every item's state handler runs.
    void OpenMenus();

    QMenuBar* GetFrameMenuBar() override { return &m_bar; }
    IStatusPanes* GetStatusPanes() override { return this; }
    void SetBusy(bool) override {}
    void SetCommandHandler(int id, std::function<void()> h) override { m_commands[id] = std::move(h); }
    void SetUpdateHandler(int id, std::function<void(QAction*)> h) override { m_updates[id] = std::move(h); }

    bool AddIndicator(unsigned nID, int nIndex) override;
    int CommandToIndex(unsigned nID) const override;
    void SetPaneWidth(int nIndex, int cx) override { m_widths[nIndex] = cx; }
    bool AddControl(QWidget* w, unsigned nID, bool) override;
    void SetMinHeight(int cy) override { m_nMinHeight = cy; }

    QMenuBar m_bar;
    QWidget m_host;
    std::map<int, std::function<void()>> m_commands;
    std::map<int, std::function<void(QAction*)>> m_updates;
    std::vector<unsigned> m_ids;
    std::map<int, int> m_widths;
    std::map<unsigned, QWidget*> m_controls;
    int m_nMinHeight = 0;
    unsigned m_nRefused = 0;
};

// Answers the view's modal dialogs in turn, in place of a person: each step
// gets the dialog, fills it and returns its result. A dialog past the last
// step is cancelled (and counted).
class ModalScript {
public:
    using Step = std::function<int(QDialog&)>;
    ModalScript();
    ~ModalScript();
    ModalScript& Then(Step step);
    size_t Pending() const { return m_steps.size(); }
    int m_nUnscripted = 0;

private:
    std::deque<Step> m_steps;
};
// Presses OK as the user does: the dialog's own checks run, and a refused
// entry leaves it open (the result stays Rejected).
int PressOk(QDialog& dlg);

} // namespace zorv::test
