#pragma once
// The main window's view: the record list of the open document. For now it
// shows the records' names; the curve window, the instrument supervision and
// the commands come with their own work.
#include "records/zorvdoc.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QWidget>

#include <functional>

class QMenuBar;
class QTableView;

namespace zorv {

class CRecordListModel;

// The main frame's status bar as the view uses it: panes that carry widgets.
class IStatusPanes {
public:
    virtual ~IStatusPanes() = default;
    virtual bool AddIndicator(unsigned nID, int nIndex) = 0;
    virtual int CommandToIndex(unsigned nID) const = 0;
    virtual void SetPaneWidth(int nIndex, int cxWidth) = 0;
    virtual bool AddControl(QWidget* pWnd, unsigned nPaneID, bool bAutoDestroy) = 0;
    virtual void SetMinHeight(int cy) = 0;
};

// What the view needs of its main frame.
class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // The menu bar, whose menus the view addresses by position.
    virtual QMenuBar* GetFrameMenuBar() = 0;
    virtual IStatusPanes* GetStatusPanes() = 0;
    // While set, the frame disables every channel command.
    virtual void SetBusy(bool bBusy) = 0;
};

class CZorvView : public QWidget, public IZorvDocView {
    Q_OBJECT
public:
    explicit CZorvView(CZorvDoc* pDoc, QWidget* parent = nullptr);
    ~CZorvView() override;

    CZorvDoc* GetDocument() const { return m_pDocument; }
    // Set by the frame when the view becomes its view; null before.
    void SetFrame(IViewFrame* pFrame) { m_pFrame = pFrame; }
    IViewFrame* GetFrame() const { return m_pFrame; }

    // Where the document's additions to the recent-file list go (the
    // application's list); unset, they are dropped.
    void SetRecentFileSink(std::function<void(const QString&)> sink) { m_fnRecent = std::move(sink); }

    // Greys or enables what does not apply to an imported list.
    void SetImportedMode(bool bImported);

    // IZorvDocView
    // From any thread; another thread's count reaches the list through the
    // user-interface thread's events.
    void SetRecordCount(int nCount) override;
    void ShowCurrentRecord(int nRow) override;
    int GetFirstSelectedRecord() override;
    void RedrawCurves() override;
    void LeaveImportedMode() override;
    bool IsUncalibrated() override { return m_bUncalibrated != 0; }
    void SetMainWindowTitle(const QString& title) override;
    void AddToRecentFileList(const QString& path) override;

    QTableView* GetListCtrl() const { return m_list; }
    // True once the first-second Open command has run.
    bool IsStartupOpenDone() const { return m_bStartupOpenDone; }

    int m_bImported = 0;
    int m_bUncalibrated = 0;
    // When the view's window was created; the Open dialog follows a second later.
    qint64 m_timeStart = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CZorvDoc* m_pDocument;
    IViewFrame* m_pFrame = nullptr;
    QTableView* m_list = nullptr;
    CRecordListModel* m_pModel = nullptr;
    QBasicTimer m_timer1;
    bool m_bStartupOpenDone = false;
    std::function<void(const QString&)> m_fnRecent;
};

} // namespace zorv
