/*
 * Builds the main window: menus, a tool bar with painted icons, and the control status bar. Every
 * menu item and button is routed through a table of command handlers keyed by command id. Items
 * carry their id in QAction::data, and OnCommand looks up the handler. Update handlers set an
 * item's state when its menu opens; for tool bar buttons they also run on a 250 ms idle timer,
 * which refreshes the lock key panes too. Channel commands go to a CChannelStartSequence created
 * in the constructor. The tool bar and status bar exist only after OnCreate, and code that uses
 * them checks for null.
 */
#include "app/mainframe.h"

#include "app/controlstatusbar.h"
#include "app/lockkeys.h"
#include "app/singleinstance.h"
#include "channels/cuvettemainwnd.h"
#include "channels/procedurerun.h"
#include "channels/willebrandwnd.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "lib/prompt.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "view/zorvview.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <mutex>

namespace zorv {
namespace {

// The status-bar text of a prompt ("text\ntip"), and its tool tip.
QString PromptText(int nId) { return LoadText(nId).section(QLatin1Char('\n'), 0, 0); }
// Everything after the first newline becomes the tool tip; a text without a newline gives no tip.
QString PromptTip(int nId)
{
    const QString s = LoadText(nId);
    return s.contains(QLatin1Char('\n')) ? s.section(QLatin1Char('\n'), 1) : QString();
}

// Tool bar pictures, 16 x 15, drawn here rather than shipped as images.
QIcon ToolBarIcon(int nCommandId)
{
    // 16 x 15 matches the icon size that OnCreate sets on the tool bar.
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0x20, 0x20, 0x20);
    p.setPen(ink);
    switch (nCommandId) {
    case ID_FILE_NEW:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case ID_FILE_OPEN:
        p.setBrush(QColor(0xE8, 0xC8, 0x50));
        p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
        break;
    case ID_FILE_SAVE:
        p.setBrush(QColor(0x40, 0x60, 0xB0));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.drawRect(3, 9, 9, 5);
        break;
    case ID_EDIT_CUT:
        p.drawLine(5, 1, 10, 9);
        p.drawLine(10, 1, 5, 9);
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    case ID_EDIT_COPY:
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 9);
        p.drawRect(6, 5, 8, 9);
        break;
    case ID_EDIT_PASTE:
        p.setBrush(QColor(0xB0, 0x80, 0x40));
        p.drawRect(2, 2, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 4, 3);
        p.drawRect(7, 6, 7, 8);
        break;
    case ID_FILE_PRINT:
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 4);
        break;
    default: {
        // Channel buttons: the channel's number on a green disc.
        const int nChannel = ChannelOfStartCommand(nCommandId) + 1;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(0x30, 0x90, 0x40));
        p.drawEllipse(QRectF(0.5, 0.0, 14.5, 14.5));
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::number(nChannel));
        break;
    }
    }
    return QIcon(pm);
}

} // namespace

CMainFrame::CMainFrame(CZorvDoc* pDoc, QWidget* parent, CMeasurementEngine* pEngine)
    : QMainWindow(parent), m_pDocument(pDoc)
{
    setWindowTitle(LoadText(IDS_APP_TITLE));
    setObjectName(QStringLiteral("CMainFrame"));
    resize(1000, 700);
    BuildMenus();

    // The framework's commands that the frame itself carries out.
    SetCommandHandler(ID_APP_EXIT, [this] { close(); });
    SetCommandHandler(ID_HELP, [this] { WinHelp(); });
    SetCommandHandler(ID_VIEW_STATUS_BAR, [this] {
        if (m_wndStatusBar)
            m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible());
    });
    SetCommandHandler(ID_VIEW_TOOLBAR, [this] {
        if (m_wndToolBar)
            m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
    });
    SetUpdateHandler(ID_VIEW_STATUS_BAR, [this](QAction* a) {
        // Checked from isHidden rather than isVisible, so the item stays checked while the whole
        // window is hidden or minimised.
        a->setChecked(m_wndStatusBar && !m_wndStatusBar->isHidden());
    });
    SetUpdateHandler(ID_VIEW_TOOLBAR, [this](QAction* a) {
        a->setChecked(m_wndToolBar && !m_wndToolBar->isHidden());
    });
    // The document's commands.
    if (m_pDocument) {
        SetCommandHandler(ID_FILE_NEW, [this] { m_pDocument->OnFileOpen(); });
        SetCommandHandler(ID_FILE_OPEN, [this] { m_pDocument->OnFileOpen(); });
        SetCommandHandler(ID_FILE_SAVE, [this] { m_pDocument->OnFileSave(); });
        SetCommandHandler(ID_FILE_SAVE_AS, [this] { m_pDocument->OnFileSaveAs(); });
        SetCommandHandler(ID_SAVE_CHECKED_RECORDS, [this] { m_pDocument->OnSaveCheckedRecords(); });
        SetCommandHandler(ID_EXPORT_DATA, [this] { m_pDocument->OnExportData(); });
    }

    // Channel commands use the given engine, or the global one when none is passed.
    RegisterChannelCommands(pEngine ? *pEngine : g_engine);

    // Tool bar buttons follow their commands' state in idle time.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &CMainFrame::OnIdleUpdateCmdUI);
    idle->start();
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate()
{
    m_wndToolBar = addToolBar(QStringLiteral("ToolBar"));
    // A null tool bar aborts creation before any button is made.
    if (!m_wndToolBar)
        return false;
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    MakeToolButton(ID_FILE_NEW);
    MakeToolButton(ID_FILE_OPEN);
    MakeToolButton(ID_FILE_SAVE);
    m_wndToolBar->addSeparator();
    // No command of the program handles these three.
    MakeToolButton(ID_EDIT_CUT)->setEnabled(false);
    MakeToolButton(ID_EDIT_COPY)->setEnabled(false);
    MakeToolButton(ID_EDIT_PASTE)->setEnabled(false);
    m_wndToolBar->addSeparator();
    MakeToolButton(ID_FILE_PRINT);
    m_wndToolBar->addSeparator();
    // One button for each channel start id, each with its channel number drawn by ToolBarIcon.
    for (int id : kChannelStartId)
        MakeToolButton(id);

    m_wndStatusBar = new CControlStatusBar(this);
    // The first pane is the message pane that receives prompts and the idle text; the three after
    // it are the lock key panes. The count passed below must match this array.
    const unsigned indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndStatusBar->SetIndicators(indicators, 4))
        return false;
    m_wndStatusBar->SetIdleText(LoadText(IDS_IDLE_MESSAGE));
    setStatusBar(m_wndStatusBar);
    // Called after setStatusBar, so SetLockKeySource can hide or show the key panes at once.
    SetLockKeySource(MakePlatformLockKeySource());
    return true;
}

void CMainFrame::SetLockKeySource(std::unique_ptr<ILockKeySource> pSource)
{
    m_pLockKeys = std::move(pSource);
    if (!m_wndStatusBar)
        return;
    for (unsigned nID : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL})
        m_wndStatusBar->SetPaneHidden(m_wndStatusBar->CommandToIndex(nID), !m_pLockKeys);
    // Reads the keys at once rather than waiting up to 250 ms for the idle timer.
    OnUpdateKeyIndicators();
}

void CMainFrame::OnUpdateKeyIndicators()
{
    if (!m_wndStatusBar || !m_pLockKeys)
        return;
    const LockKeyState state = m_pLockKeys->Read();
    const std::pair<unsigned, bool> panes[] = {
        {ID_INDICATOR_CAPS, state.bCaps}, {ID_INDICATOR_NUM, state.bNum}, {ID_INDICATOR_SCRL, state.bScroll}};
    // A key that is off keeps its pane's room and shows no text.
    for (const auto& [nID, bOn] : panes) {
        const int nIndex = m_wndStatusBar->CommandToIndex(nID);
        unsigned nPaneID = 0, nStyle = 0;
        int cx = 0;
        // For a missing pane, index -1 leaves the zeros untouched, and the index check below skips
        // it.
        m_wndStatusBar->GetPaneInfo(nIndex, nPaneID, nStyle, cx);
        const unsigned nNewStyle = bOn ? (nStyle & ~SBPS_DISABLED) : (nStyle | SBPS_DISABLED);
        // SetPaneInfo repositions widgets and repaints, so it is called only when the style
        // actually changes; the idle timer reaches this point four times a second.
        if (nIndex >= 0 && nNewStyle != nStyle)
            m_wndStatusBar->SetPaneInfo(nIndex, nPaneID, nNewStyle, cx);
    }
}

QAction* CMainFrame::MakeToolButton(int nCommandId)
{
    QAction* a = m_wndToolBar->addAction(ToolBarIcon(nCommandId), QString());
    // The id kept in data lets the idle update look up the button's handlers and lets
    // FindToolBarButton find it.
    a->setData(nCommandId);
    a->setStatusTip(PromptText(nCommandId));
    a->setToolTip(PromptTip(nCommandId));
    connect(a, &QAction::triggered, this, [this, nCommandId] { OnCommand(nCommandId); });
    return a;
}

IStatusPanes* CMainFrame::GetStatusPanes() { return m_wndStatusBar; }

void CMainFrame::OnIdleUpdateCmdUI()
{
    OnUpdateKeyIndicators();
    if (!m_wndToolBar)
        return;
    for (QAction* a : m_wndToolBar->actions()) {
        if (a->isSeparator())
            continue;
        const int nId = a->data().toInt();
        auto it = m_updateHandlers.find(nId);
        // An update handler decides the enabled and checked state; otherwise a button is enabled
        // exactly when a command handler exists for its id.
        if (it != m_updateHandlers.end())
            it->second(a);
        else // a button that nothing would carry out is shown disabled
            a->setEnabled(m_handlers.count(nId) != 0);
    }
}

void CMainFrame::SetView(CZorvView* pView)
{
    m_pView = pView;
    if (pView) {
        // The session shares the frame's current device list, which stays null until SetDeviceList
        // is called.
        pView->Session().SetDeviceList(m_pDevices);
        // The instrument's button on an idle channel starts it as its Start does.
        connect(&pView->Session(), &CInstrumentSession::channelStartRequested, m_pChannels.get(),
                &CChannelStartSequence::StartChannel, Qt::UniqueConnection);
    }
    if (pView)
        pView->SetFrame(this);
    // setCentralWidget deletes the previous central widget, so the view is set only when it is not
    // already there.
    if (pView && centralWidget() != pView)
        setCentralWidget(pView);
}

QAction* CMainFrame::AddItem(QMenu* pMenu, int nTextId, int nCommandId)
{
    QAction* a = pMenu->addAction(LoadText(nTextId));
    a->setData(nCommandId);
    // Items without prompt text get no status tip rather than an empty one.
    if (HasText(nCommandId))
        a->setStatusTip(PromptText(nCommandId));
    // The id is read from data when the item is triggered, so rewriting an item's data, as the
    // view does for a channel's first item, changes the command it sends.
    connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->data().toInt()); });
    return a;
}

void CMainFrame::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // The dose report item exists only with Russian texts, so the File items after it sit one
    // position further down in that case.
    const bool bRussian = IsTextLanguageRussian();

    // File
    QMenu* m = bar->addMenu(LoadText(IDS_MENU_FILE));
    m_pFileMenu = m;
    AddItem(m, IDS_FILE_NEW, ID_FILE_NEW)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    AddItem(m, IDS_FILE_OPEN, ID_FILE_OPEN)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddItem(m, IDS_FILE_SAVE, ID_FILE_SAVE)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddItem(m, IDS_FILE_SAVE_AS, ID_FILE_SAVE_AS);
    AddItem(m, IDS_FILE_SAVE_CHECKED, ID_SAVE_CHECKED_RECORDS);
    AddItem(m, IDS_FILE_EXPORT_DATA, ID_EXPORT_DATA);
    AddItem(m, IDS_FILE_IMPORT, ID_IMPORT_FILE);
    m->addSeparator();
    AddItem(m, IDS_FILE_PRINT_PROPERTIES, ID_PRINT_PROPERTIES);
    AddItem(m, IDS_FILE_PRINT, ID_FILE_PRINT_RECORDS);
    AddItem(m, IDS_FILE_PREVIEW, ID_FILE_PRINT_PREVIEW);
    if (bRussian)
        AddItem(m, IDS_FILE_REPORT, ID_DOSE_REPORT);
    m->addSeparator();
    // A disabled item shown while the recent list is empty; SetRecentFiles inserts the file items
    // just before it.
    m_pRecentPlaceholder = AddItem(m, IDS_FILE_RECENT, ID_FILE_MRU_FILE1);
    m_pRecentPlaceholder->setEnabled(false);
    m->addSeparator();
    AddItem(m, IDS_FILE_EXIT, ID_APP_EXIT);

    // Edit
    m = bar->addMenu(LoadText(IDS_MENU_EDIT));
    AddItem(m, IDS_EDIT_EDIT, ID_EDIT_RECORD);
    AddItem(m, IDS_EDIT_DELETE, ID_DELETE_RECORDS);
    AddItem(m, IDS_EDIT_FIND, ID_FIND);
    m->addSeparator();
    AddItem(m, IDS_EDIT_CHECK_ALL, ID_CHECK_ALL);
    AddItem(m, IDS_EDIT_UNCHECK_ALL, ID_UNCHECK_ALL);
    AddItem(m, IDS_EDIT_INVERT, ID_INVERT_CHECKS);
    m->addSeparator();
    AddItem(m, IDS_EDIT_EXPORT_GRAPHICS, ID_EXPORT_GRAPHICS);

    // View: Slope 0, Status Bar 1, Toolbar 2, Show 100% 3, Calibration 4, Norm 5
    m = bar->addMenu(LoadText(IDS_MENU_VIEW));
    AddItem(m, IDS_VIEW_SLOPE, ID_SLOPE);
    AddItem(m, IDS_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR)->setCheckable(true);
    AddItem(m, IDS_VIEW_TOOLBAR, ID_VIEW_TOOLBAR)->setCheckable(true);
    AddItem(m, IDS_VIEW_SHOW100, ID_SHOW_100)->setCheckable(true);
    QMenu* sub = m->addMenu(LoadText(IDS_VIEW_CALIBRATION));
    AddItem(sub, IDS_VIEW_CALIBRATED, ID_CALIBRATED)->setCheckable(true);
    AddItem(sub, IDS_VIEW_UNCALIBRATED, ID_UNCALIBRATED)->setCheckable(true);
    AddItem(m, IDS_VIEW_NORM, ID_NORM);

    // Channel 1 to 4 at positions 3 to 6
    for (int ch = 0; ch < 4; ++ch)
        BuildChannelMenu(bar->addMenu(LoadText(IDS_MENU_CHANNEL1 + ch)), ch);

    // Help at 7
    m = bar->addMenu(LoadText(IDS_MENU_HELP));
    AddItem(m, IDS_HELP_CONTENT, ID_HELP)->setShortcut(QKeySequence(Qt::Key_F1));
    m->addSeparator();
    AddItem(m, IDS_HELP_ABOUT, ID_APP_ABOUT);

    // Debug at 8: Watch the tail 0, Debug counter 1, Debug LED 2, Filter Off 3,
    // WF on the light. 4, Export graph... 5, Print ... 6
    m = bar->addMenu(LoadText(IDS_MENU_DEBUG));
    AddItem(m, IDS_DEBUG_TAIL, ID_WATCH_TAIL);
    AddItem(m, IDS_DEBUG_COUNTER, ID_DEBUG_COUNTER);
    AddItem(m, IDS_DEBUG_LED, ID_DEBUG_LED);
    AddItem(m, IDS_DEBUG_FILTER_OFF, ID_FILTER_OFF)->setCheckable(true);
    AddItem(m, IDS_DEBUG_WF_LIGHT, ID_WF_ON_LIGHT)->setCheckable(true);
    AddItem(m, IDS_DEBUG_EXPORT_GRAPH, ID_EXPORT_GRAPH_BMP);
    AddItem(m, IDS_DEBUG_PRINT, ID_FILE_PRINT);

    // Every menu and submenu asks its items' state when it opens.
    std::function<void(QMenu*)> watch = [&](QMenu* menu) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
        for (QAction* a : menu->actions())
            if (QMenu* sub = a->menu())
                watch(sub);
    };
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu())
            watch(menu);
}

void CMainFrame::BuildChannelMenu(QMenu* m, int ch)
{
    // The first item is Start or, while the channel is not calibrated, the
    // calibration with water; the view rewrites it.
    AddItem(m, IDS_CH_START, kChannelStartId[ch]);
    QMenu* sub = m->addMenu(LoadText(IDS_CH_CALIBRATION));
    AddItem(sub, IDS_CH_CALIBRATE_WATER, kChannelCalibrateId[ch]);
    AddItem(m, IDS_CH_SETTINGS, kChannelSettingsId[ch]);
    // The shape, counter and Willebrand submenus exist only in the first channel's menu.
    if (ch != 0)
        return;
    m->addSeparator();
    sub = m->addMenu(LoadText(IDS_CH_SHAPE));
    AddItem(sub, IDS_CH_SHAPE_NEW, ID_SHAPE_NEW);
    AddItem(sub, IDS_CH_SHAPE_VIEW, ID_SHAPE_VIEW);
    sub = m->addMenu(LoadText(IDS_CH_COUNTER));
    AddItem(sub, IDS_CH_COUNTER_NEW, ID_COUNTER_NEW);
    AddItem(sub, IDS_CH_COUNTER_VIEW, ID_COUNTER_VIEW);
    AddItem(sub, IDS_CH_COUNTER_CALIBRATION, ID_COUNTER_CALIBRATION);
    sub = m->addMenu(LoadText(IDS_CH_WILLEBRAND));
    AddItem(sub, IDS_CH_SAP, ID_SAP_RECORDING);
    AddItem(sub, IDS_CH_EAP, ID_EAP_RECORDING);
    AddItem(sub, IDS_CH_VWF, ID_VWF_CALCULATION);
}

void CMainFrame::UpdateMenu(QMenu* pMenu)
{
    for (QAction* a : pMenu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            continue; // a submenu is updated when it opens
        // Items without an update handler keep their current state; unlike tool bar buttons, menu
        // items are not disabled for a missing handler.
        auto it = m_updateHandlers.find(a->data().toInt());
        if (it != m_updateHandlers.end())
            it->second(a);
    }
}

QMenu* CMainFrame::GetSubMenu(int nPos) const
{
    const QList<QAction*> actions = menuBar()->actions();
    if (nPos < 0 || nPos >= actions.size())
        return nullptr;
    // Null for a position out of range or for a top-level item that has no menu.
    return actions[nPos]->menu();
}

namespace {

// Searches depth first through submenus and returns the first item with the id; items without data
// are skipped, so id 0 does not match them.
QAction* FindIn(const QList<QAction*>& actions, int nCommandId)
{
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindIn(sub->actions(), nCommandId))
                return found;
        } else if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == nCommandId) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

QAction* CMainFrame::FindMenuItem(int nCommandId) const { return FindIn(menuBar()->actions(), nCommandId); }

QAction* CMainFrame::FindToolBarButton(int nCommandId) const
{
    return m_wndToolBar ? FindIn(m_wndToolBar->actions(), nCommandId) : nullptr;
}

bool CMainFrame::IsDebugArgument(const QStringList& arguments)
{
    // Only the first argument after the program name is looked at, by substring, so both "--debug"
    // and "-d" match.
    const QString first = arguments.size() > 1 ? arguments[1] : QString();
    return first.contains(QLatin1String("debug")) || first.contains(QLatin1String("-d")) ||
           first.contains(QLatin1String("/d"));
}

void CMainFrame::ApplyDebugSwitch(bool bKeepDebugMenu)
{
    if (bKeepDebugMenu)
        return;
    const QList<QAction*> actions = menuBar()->actions();
    // Guards against a bar with fewer menus; the menu itself is deleted through the event loop,
    // after its action has left the bar.
    if (actions.size() > MENU_DEBUG) {
        QAction* debug = actions[MENU_DEBUG];
        menuBar()->removeAction(debug);
        if (QMenu* menu = debug->menu())
            menu->deleteLater();
    }
}

void CMainFrame::SetCommandHandler(int nCommandId, std::function<void()> handler)
{
    // An empty function removes the handler, and the id then counts as unhandled in the tool bar's
    // idle update.
    if (handler)
        m_handlers[nCommandId] = std::move(handler);
    else
        m_handlers.erase(nCommandId);
}

void CMainFrame::SetUpdateHandler(int nCommandId, std::function<void(QAction*)> handler)
{
    if (handler)
        m_updateHandlers[nCommandId] = std::move(handler);
    else
        m_updateHandlers.erase(nCommandId);
}

void CMainFrame::OnCommand(int nCommandId)
{
    auto it = m_handlers.find(nCommandId);
    if (it != m_handlers.end()) {
        auto handler = it->second; // the handler may replace itself
        handler();
    }
}

void CMainFrame::SetRecentFiles(const QStringList& paths)
{
    // The old file items are removed and deleted before the new ones go in, so the list does not
    // grow across calls.
    for (QAction* a : m_recentActions) {
        m_pFileMenu->removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    m_pRecentPlaceholder->setVisible(paths.isEmpty());
    // Items stop at ID_FILE_MRU_LAST, so extra paths are dropped: with a range of four ids, only
    // the first four paths appear.
    for (int i = 0; i < paths.size() && ID_FILE_MRU_FILE1 + i <= ID_FILE_MRU_LAST; ++i) {
        QString shown = paths[i];
        // Ampersands in a path are doubled so that Qt shows them instead of taking them as
        // mnemonics; the leading &1, &2 and so on make the number the item's access key.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(QString::number(i + 1), shown), m_pFileMenu);
        a->setData(ID_FILE_MRU_FILE1 + i);
        const int nId = ID_FILE_MRU_FILE1 + i;
        // Triggering does nothing unless a handler has been set for this id.
        connect(a, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        m_pFileMenu->insertAction(m_pRecentPlaceholder, a);
        m_recentActions << a;
    }
}

void CMainFrame::WinHelp()
{
    const QString path = m_strHelpPath;
    // An empty or missing path is reported with the path inserted into the text.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        AfxMessageBox(LoadText(IDS_HELP_MISSING).replace(QLatin1String("%s"), QDir::toNativeSeparators(path)),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The file opens in the desktop's default application for it; a failure is reported the same
    // way.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        AfxMessageBox(LoadText(IDS_HELP_NOT_OPENED).replace(QLatin1String("%s"), QDir::toNativeSeparators(path)),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CMainFrame::RegisterChannelCommands(CMeasurementEngine& engine)
{
    // Created before any channel handler is registered, as those handlers and SetView's connection
    // call into it; the device list may still be null here.
    m_pChannels = std::make_unique<CChannelStartSequence>(*this, this, m_pDevices, g_occupancy, engine, g_settings);
    // Channel windows take the view's document, histories, settings and
    // calibration; without a view they go without them.
    auto services = [this, &engine] {
        CuvetteWndServices s;
        s.pEngine = &engine;
        if (CZorvView* v = m_pView) {
            s.pDocument = v->GetDocument();
            CInstrumentSession* pSession = &v->Session();
            s.pHistories = pSession;
            s.pChannelSettings = &pSession->GetChannelSettings();
            s.pWater = &pSession->GetWaterCalibration();
            // Model and serial are read through the session whenever they are asked for, not
            // captured now.
            s.fnModel = [pSession] { return pSession->GetModel(); };
            s.fnSerial = [pSession] { return pSession->GetSerial(); };
        }
        return s;
    };
    m_pChannels->SetWindowFactory([services](int) -> IChannelWindow* { return new CCuvetteMainWnd(services()); });
    // A calibration window's Next record opens the next one as the menu command does.
    const QPointer<CMainFrame> self(this);
    m_pChannels->SetWillebrandFactory([services, self](WillebrandRecording kind) {
        return WillebrandWndFactory(services(), [self] {
            if (self)
                self->OnCommand(ID_SAP_RECORDING);
        })(kind);
    });
    for (int id : kChannelStartId)
        SetCommandHandler(id, [this, id] { m_pChannels->OnChannelStart(id); });
    SetCommandHandler(ID_SAP_RECORDING, [this] { m_pChannels->OnSapRecording(); });
    SetCommandHandler(ID_EAP_RECORDING, [this] { m_pChannels->OnEapRecording(); });
    // Asked when a menu opens, on device changes and in the tool bar's idle update.
    // Those whose state it leaves alone keep their own handlers.
    for (int id : CChannelStartSequence::UpdatedCommands())
        if (ChannelCommandState(id, ChannelCommandContext()) != CommandState::Unchanged)
            SetUpdateHandler(id, [this](QAction* a) { m_pChannels->OnUpdateChannelCommand(a); });
}

void CMainFrame::SetDeviceList(CUsbDeviceList* pDevices)
{
    m_pDevices = pDevices;
    // m_pChannels exists from the constructor onward, so it is never null here.
    m_pChannels->SetDeviceList(pDevices);
    if (m_pView)
        m_pView->Session().SetDeviceList(pDevices);
}

void CMainFrame::CalibrateWithWater(int nChannel)
{
    if (m_pView)
        m_pView->CalibrateWithWater(nChannel);
}

bool CMainFrame::OnDeviceChange(int nEvent, const QString& strPath)
{
    // Without a device list, the event is reported as handled.
    return m_pDevices ? m_pDevices->OnDeviceChange(nEvent, strPath) : true;
}

QByteArray CMainFrame::OnAreYouMe() const { return CSingleInstance::AreYouMeAnswer(); }

void CMainFrame::ActivateFromOtherCopy()
{
    // Restored to what it was before it was minimised, maximised included.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A recording past its check point and not saved yet is asked about first.
    if (m_pChannels && !QueryCloseChannelWindows(*m_pChannels)) {
        event->ignore();
        return;
    }
    // Cancel, or a save that failed and said so: the records stay in the
    // list and the program stays open, so nothing is lost.
    if (m_pDocument && !m_pDocument->AskSave()) {
        event->ignore();
        return;
    }
    // A procedure still running ends on its Cancel path, before the records
    // and the document it adds to go.
    EndProcedureRuns();
    if (m_pDocument) {
        // A record that could not be written since the answer is asked about.
        if (!m_pDocument->ClearAnswered()) {
            event->ignore();
            return;
        }
        if (m_pView)
            m_pView->SetRecordCount(0);
    }
    if (m_pDocument)
        m_pDocument->OnCloseDocument();
    event->accept();
    // Emitted only for an accepted close, after the document has been closed.
    emit frameClosed();
}

} // namespace zorv
