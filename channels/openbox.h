#pragma once
// A message box that does not stop the caller: opened with open(), modal to
// its parent window only, it answers once when the user has chosen and then
// goes away. The caller's work goes on in the answer.
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace zorv {

// The box with the buttons and icon of type (lib/prompt.h flags); done gets
// IDOK, IDCANCEL, IDYES or IDNO, and a box closed without a choice answers
// as Escape would. Without a parent the box is modal to the application.
// Nothing is answered when the parent goes first.
QMessageBox* OpenMessageBox(QWidget* pParent, const QString& text, const QString& caption, unsigned type,
                            std::function<void(int nAnswer)> done);

// The answer of a box that has ended, by the button that ended it.
int MessageBoxAnswer(const QMessageBox& box, unsigned type);

} // namespace zorv
