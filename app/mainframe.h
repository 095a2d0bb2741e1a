#pragma once
// The program's main window around the view: tool bar, menu bar in the chosen
// language, the status bar that carries controls, closing with the question
// about changed records, help, and coming forward for a starting copy.
#include "channels/channelstart.h"
#include "view/zorvview.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace zorv {

class CControlStatusBar;
class CMeasurementEngine;
class CUsbDeviceList;
class ILockKeySource;
class CZorvDoc;
class CZorvView;

class CMainFrame : public QMainWindow, public IViewFrame, public IChannelStartHost {
    Q_OBJECT
public:
    // Builds the frame in the language of the texts chosen before. The
    // engine is the program's one unless a test gives another.
    explicit CMainFrame(CZorvDoc* pDoc, QWidget* parent = nullptr, CMeasurementEngine* pEngine = nullptr);
    ~CMainFrame() override;

    // Tool bar and status bar; false when either cannot be made.
    bool OnCreate();

    // The view tells the frame that it is its view; the frame shows it.
    void SetView(CZorvView* pView);

    CControlStatusBar* GetStatusBar() const { return m_wndStatusBar; }

    // IViewFrame
    QMenuBar* GetFrameMenuBar() override { return menuBar(); }
    IStatusPanes* GetStatusPanes() override;
    void SetBusy(bool bBusy) override { m_bBusy = bBusy; }
    QToolBar* GetToolBar() const { return m_wndToolBar; }

    // The menu at a position of the menu bar, null when there is none.
    QMenu* GetSubMenu(int nPos) const;
    // The first item with the command id through the whole menu bar (menus
    // before their submenus), null when there is none.
    QAction* FindMenuItem(int nCommandId) const override;
    // The tool bar's button of the command, null when there is none.
    QAction* FindToolBarButton(int nCommandId) const;

    // The Debug menu stays only when the command line asks for it; the first
    // argument after the program name asks with "debug", "-d" or "/d" in it.
    void ApplyDebugSwitch(bool bKeepDebugMenu);
    static bool IsDebugArgument(const QStringList& arguments);

    // Command routing: a handler per command id; a command without one does
    // nothing. A state handler is asked when a menu opens.
    void SetCommandHandler(int nCommandId, std::function<void()> handler) override;
    void SetUpdateHandler(int nCommandId, std::function<void(QAction*)> handler) override;
    void OnCommand(int nCommandId) override;
    // The tool bar's buttons take their commands' state: a state handler
    // decides, else a button is enabled while its command has a handler.
    void OnIdleUpdateCmdUI();

    // Where the Caps, Num and Scroll panes read the keys' state; null when the
    // platform gives none, and the panes then take no room. The frame takes
    // the platform's source when it is made.
    void SetLockKeySource(std::unique_ptr<ILockKeySource> pSource);
    // The panes show the keys' texts for the keys that are on.
    void OnUpdateKeyIndicators();

    // The recent-file list's entries, shown in the File menu.
    void SetRecentFiles(const QStringList& paths);

    // The help file that Help/Content opens.
    void SetHelpPath(const QString& path) { m_strHelpPath = path; }
    const QString& GetHelpPath() const { return m_strHelpPath; }
    void WinHelp();

    // Device arrivals and removals go to the application's device list,
    // which the channel commands and the view's supervision ask too.
    void SetDeviceList(CUsbDeviceList* pDevices);
    bool OnDeviceChange(int nEvent, const QString& strPath);

    // The answer to a starting copy's question: the question itself.
    QByteArray OnAreYouMe() const;

    // A starting copy asked for this window: to the front, restored when
    // minimised.
    void ActivateFromOtherCopy();

    // The channel part: Start, the cuvette prompt, the initialisation wait,
    // the channel windows (their factory is set here), the von Willebrand
    // recordings and the enabling of the channel commands.
    CChannelStartSequence& GetChannels() { return *m_pChannels; }
    // IChannelStartHost: the view's instrument session knows whether the
    // instrument is ready.
    bool IsDeviceReady() override { return m_pView && m_pView->Session().IsDeviceReady(); }
    bool IsBusy() override { return m_bBusy; }
    void CalibrateWithWater(int nChannel) override;

signals:
    // The frame closed (after the question about changed records).
    void frameClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildChannelMenu(QMenu* pMenu, int nChannel);
    QAction* AddItem(QMenu* pMenu, int nTextId, int nCommandId);
    void UpdateMenu(QMenu* pMenu);
    QAction* MakeToolButton(int nCommandId);
    void RegisterChannelCommands(CMeasurementEngine& engine);

    CZorvDoc* m_pDocument;
    CZorvView* m_pView = nullptr;
    CUsbDeviceList* m_pDevices = nullptr;
    bool m_bBusy = false;
    CControlStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    QList<QAction*> m_recentActions;
    QString m_strHelpPath;
    std::map<int, std::function<void()>> m_handlers;
    std::map<int, std::function<void(QAction*)>> m_updateHandlers;
    std::unique_ptr<ILockKeySource> m_pLockKeys;
    std::unique_ptr<CChannelStartSequence> m_pChannels;
};

} // namespace zorv
