#pragma once
// Where the program's windows stand. The window system places a new window;
// a window or dialog whose frame would leave the work area of its screen is
// moved back inside it. A question stands in front of the window that asked
// it, whatever window owns it, and once it has gone that window is in front
// again with the focus.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QDialog;
class QEvent;

namespace zorv {

// The frame moved, not resized, so that it lies in the area: the right and
// bottom edges first, then the left and top ones, so that a frame larger than
// the area keeps its title bar in sight. A frame inside stays where it is.
QRect FrameInside(const QRect& frame, const QRect& area);

// Moves the top-level window so that its frame lies in the work area of the
// screen it is on; true when it moved. A hidden, minimised, maximised or
// full-screen window stays as it is.
bool KeepFrameOnScreen(QWidget* pWindow);

// From now on every window and dialog of the program that is shown has its
// frame kept on its screen once the window system has placed it (later moves
// by the user are left alone), and the window that was active last is noted
// for AskingWindow. Once, after the application object exists.
void InstallWindowKeeper();

// The window that asks a question now: that of a CAskingScope, else the
// program's active window, else, while another program has the focus, the
// program's window that was active last; null when there is none or it is
// hidden.
QWidget* AskingWindow();

// While it lives, a question that comes up stands for this window of the
// program whichever window is active, as one that its timer raises (a device
// lost): for the window itself, or for its dialog that is shown, or for the
// active window when that is the window or one of its dialogs.
class CAskingScope {
public:
    explicit CAskingScope(QWidget* pWindow);
    ~CAskingScope();
    CAskingScope(const CAskingScope&) = delete;
    CAskingScope& operator=(const CAskingScope&) = delete;

private:
    QPointer<QWidget> m_pOuter;
};

// For one dialog that asks: notes the window that asks when it is made. When
// the dialog is shown, it stands in front of that window and in its middle,
// also when its owner (its parent, kept for its lifetime) is another window.
// Done, once the dialog is over, raises and activates that window again when
// it is still shown, unless another window of the program came up meanwhile
// and is still there; a dialog that goes without an end (the program's) has
// nothing brought back. Nothing happens for a dialog never shown, such as one
// a test answers.
class CAskingWindow : public QObject {
    Q_OBJECT
public:
    explicit CAskingWindow(QDialog& dlg);
    ~CAskingWindow() override;
    CAskingWindow(const CAskingWindow&) = delete;
    CAskingWindow& operator=(const CAskingWindow&) = delete;

    QWidget* GetWindow() const { return m_pAsking; }
    // The asking window in front again with the focus; once.
    void Done();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    QPointer<QWidget> m_pDlg;
    QPointer<QWidget> m_pAsking;
    bool m_bShown = false;
    bool m_bPlacing = false; // shown, not yet on the screen
    bool m_bMoving = false;
    bool m_bDone = false;
    std::vector<QPointer<QWidget>> m_shownMeanwhile;
};

} // namespace zorv
