#pragma once
// The one way the program asks a modal question: every dialog that waits for
// its answer runs through RunModal, so that a test can answer it in place of
// a person, and so that no window goes away under the loop that waits.
//
// A modal loop runs the program's events while the code that started it
// waits. A window closed in such a loop is hidden at once, but deleted only
// once every modal loop has returned (DeleteWindowLater): the handler that
// started the loop may belong to that very window.
//
// A dialog stands in front of the window that asks it (the active one), also
// when its owner is another window, and that window is in front again with
// the focus once the dialog is done (dialogs/windowplacement.h).
#include <QColor>

#include <functional>

class QDialog;
class QWidget;

namespace zorv {

// Runs the dialog modally and returns its result (QDialog::Accepted or
// Rejected, or what the dialog's own done() gave). A dialog on the heap that
// is deleted during its loop (with its parent) gives Rejected and is not
// touched again; a dialog on the stack needs a parent that outlives the loop:
// the main window, the view, or a window closed with DeleteWindowLater.
// Without a runner of one's own, exec(). In front of the asking window
// (CAskingWindow).
int RunModal(QDialog& dlg);

// Replaces exec() for every later RunModal; an empty runner restores it. A
// runner fills the dialog's fields and ends it as the user would.
using ModalRunner = std::function<int(QDialog&)>;
void SetModalRunner(ModalRunner runner);

// How many modal loops of RunModal run now, one inside the other.
int ModalLoopDepth();

// A window that asks to be closed: hidden now, deleted from the event loop
// once no modal loop runs (at once, then, when none runs now). A window
// deleted otherwise meanwhile is simply forgotten.
void DeleteWindowLater(QWidget* pWindow);

// The colour dialog, fully expanded, starting at the colour given; false when
// it was cancelled. Runs through RunModal.
bool ChooseColor(QWidget* parent, const QColor& start, QColor& chosen);

} // namespace zorv
