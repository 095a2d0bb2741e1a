#include "dialogs/windowplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace zorv {
namespace {

QMargins FrameMarginsOf(const QWidget& w)
{
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Windows and dialogs, not menus, tips or windows that are never on screen.
bool IsPlacedWindow(const QWidget& w)
{
    if (!w.isWindow() || w.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = w.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The dialog in the middle of the window, its frame on the window's screen.
// Its own frame is not known before it is shown: the window's stands for it.
void CentreOver(QWidget& dlg, const QWidget& window)
{
    QRect client(QPoint(0, 0), dlg.size());
    client.moveCenter(window.geometry().center());
    QRect frame = client.marginsAdded(FrameMarginsOf(window));
    if (const QScreen* s = window.screen())
        frame = FrameInside(frame, s->availableGeometry());
    dlg.move(frame.topLeft());
    // As the dialog's own centring: not a place of its own for a later showing.
    dlg.setAttribute(Qt::WA_Moved, false);
}

class CWindowKeeper : public QObject {
public:
    explicit CWindowKeeper(QObject* parent) : QObject(parent) {}

    QWidget* LastActive() const
    {
        for (auto it = m_active.rbegin(); it != m_active.rend(); ++it)
            if (*it && (*it)->isVisible())
                return it->data();
        return nullptr;
    }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::WindowActivate:
            if (auto* w = qobject_cast<QWidget*>(pObject); w && w->isWindow())
                NoteActive(w);
            break;
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(pObject); w && IsPlacedWindow(*w) && !IsPlacing(w))
                m_placing.emplace_back(w);
            break;
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(pObject); w && w->isWindow())
                EndPlacing(w);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window system's placement arrives as moves before the
            // window is on the screen.
            if (auto* w = qobject_cast<QWidget*>(pObject); w && IsPlacing(w))
                KeepFrameOnScreen(w);
            break;
        case QEvent::Expose:
            // On the screen: placed, and framed. From here on the window is
            // where the user puts it.
            if (auto* window = qobject_cast<QWindow*>(pObject); window && window->isExposed())
                for (const QPointer<QWidget>& w : std::vector<QPointer<QWidget>>(m_placing))
                    if (w && w->windowHandle() == window) {
                        KeepFrameOnScreen(w);
                        EndPlacing(w);
                    }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void NoteActive(QWidget* w)
    {
        std::erase_if(m_active, [w](const QPointer<QWidget>& p) { return !p || p == w; });
        m_active.emplace_back(w);
        if (m_active.size() > 16)
            m_active.erase(m_active.begin());
    }
    bool IsPlacing(const QWidget* w) const
    {
        return std::any_of(m_placing.begin(), m_placing.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    }
    void EndPlacing(const QWidget* w)
    {
        std::erase_if(m_placing, [w](const QPointer<QWidget>& p) { return !p || p == w; });
    }

    std::vector<QPointer<QWidget>> m_active;  // the last one last
    std::vector<QPointer<QWidget>> m_placing; // shown, not yet on the screen
};

QPointer<CWindowKeeper> g_pKeeper;
QPointer<QWidget> g_pScope; // of the innermost CAskingScope

// The scope's window, or the dialog of it that the user sees.
QWidget* ScopeWindow(QWidget* pWindow)
{
    QWidget* pActive = QApplication::activeWindow();
    for (QWidget* w = pActive; w; w = w->parentWidget())
        if (w == pWindow)
            return pActive;
    QWidget* pShown = nullptr;
    for (QObject* o : pWindow->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && w->isVisible() && IsPlacedWindow(*w))
            pShown = w;
    return pShown ? pShown : pWindow;
}

} // namespace

QRect FrameInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame;
    QRect r = frame;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

bool KeepFrameOnScreen(QWidget* pWindow)
{
    if (!pWindow || !pWindow->isWindow() || !pWindow->isVisible())
        return false;
    if (pWindow->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    const QScreen* s = pWindow->screen();
    if (!s)
        return false;
    const QRect frame = pWindow->frameGeometry();
    const QRect inside = FrameInside(frame, s->availableGeometry());
    if (inside == frame)
        return false;
    // A top-level window's move() places its frame.
    pWindow->move(inside.topLeft());
    return true;
}

void InstallWindowKeeper()
{
    if (g_pKeeper || !qApp)
        return;
    g_pKeeper = new CWindowKeeper(qApp);
    qApp->installEventFilter(g_pKeeper);
}

CAskingScope::CAskingScope(QWidget* pWindow) : m_pOuter(g_pScope) { g_pScope = pWindow; }

CAskingScope::~CAskingScope() { g_pScope = m_pOuter; }

QWidget* AskingWindow()
{
    if (g_pScope && g_pScope->isVisible())
        return ScopeWindow(g_pScope);
    QWidget* w = QApplication::activeWindow();
    if (!w && g_pKeeper)
        w = g_pKeeper->LastActive();
    return w && w->isVisible() ? w : nullptr;
}

CAskingWindow::CAskingWindow(QDialog& dlg) : m_pDlg(&dlg), m_pAsking(AskingWindow())
{
    if (m_pAsking == &dlg)
        m_pAsking = nullptr;
    // The dialog's showing, and the windows that come up meanwhile.
    qApp->installEventFilter(this);
}

CAskingWindow::~CAskingWindow() { qApp->removeEventFilter(this); }

void CAskingWindow::Done()
{
    if (m_bDone)
        return;
    m_bDone = true;
    QWidget* w = m_pAsking;
    if (!m_bShown || !w || !w->isVisible() || w->isMinimized())
        return;
    // A window that came up while the dialog was (a channel's save dialog at
    // the end of its recording) keeps the front.
    for (const QPointer<QWidget>& p : m_shownMeanwhile)
        if (p && p != w && p->isVisible())
            return;
    w->raise();
    w->activateWindow();
}

bool CAskingWindow::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (!m_pDlg)
        return false;
    // Held as a widget: the dialog's own destructor has run by the time its
    // widget part hides it.
    QWidget& dlg = *m_pDlg;
    if (pObject != &dlg) {
        if (pEvent->type() == QEvent::Show && !m_bDone)
            if (auto* w = qobject_cast<QWidget*>(pObject); w && IsPlacedWindow(*w) && !dlg.isAncestorOf(w))
                m_shownMeanwhile.emplace_back(w);
        return false;
    }
    switch (pEvent->type()) {
    case QEvent::Show: {
        if (pEvent->spontaneous())
            break;
        m_bShown = true;
        QWidget* pAsking = m_pAsking;
        const QWidget* pOwner = dlg.parentWidget() ? dlg.parentWidget()->window() : nullptr;
        if (!pAsking || !pAsking->isVisible() || pAsking == pOwner)
            break;
        // The window system keeps a dialog in front of the window it stands
        // for, and raises that window with it: the asking one, not the owner.
        if (QWindow* pHandle = dlg.windowHandle())
            pHandle->setTransientParent(pAsking->windowHandle());
        // Unless the caller has placed it, the dialog goes into the middle of
        // the asking window as it takes its size and its place over its owner
        // while it is shown, before it is on the screen.
        m_bPlacing = !dlg.testAttribute(Qt::WA_Moved);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (m_bPlacing && !m_bMoving && m_pAsking) {
            m_bMoving = true;
            CentreOver(dlg, *m_pAsking);
            m_bMoving = false;
        }
        break;
    case QEvent::ShowToParent:
        m_bPlacing = false;
        break;
    default:
        break;
    }
    return false;
}

} // namespace zorv
