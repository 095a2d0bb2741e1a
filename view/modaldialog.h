#pragma once
// Modal dialogs of the view's commands run through one function, so that a
// test can answer them in place of a person.
#include <QColor>

#include <functional>

class QDialog;
class QWidget;

namespace zorv {

// Runs the dialog modally and returns its result (QDialog::Accepted or
// Rejected). Without a runner of one's own, exec().
int RunModal(QDialog& dlg);

// Replaces exec() for every later RunModal; an empty runner restores it. A
// runner fills the dialog's fields and ends it as the user would.
using ModalRunner = std::function<int(QDialog&)>;
void SetModalRunner(ModalRunner runner);

// The colour dialog, fully expanded, starting at the colour given; false when
// it was cancelled. Runs through RunModal.
bool ChooseColor(QWidget* parent, const QColor& start, QColor& chosen);

} // namespace zorv
