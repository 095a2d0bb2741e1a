#pragma once
// Combo boxes of dialogs. The control id nID names the combo box: a dialog
// gives each such combo box the object name of its id in decimal
// (setObjectName("1030")), and these find it among the dialog's descendants.
// Each also comes in a form that takes the combo box itself.
#include <QString>

class QComboBox;
class QWidget;

namespace zorv {

constexpr int CB_ERR = -1;

// Appends the text and returns its index; CB_ERR when there is no such combo box.
int ComboAddString(QWidget* pDialog, const QString& text, int nID);
int ComboAddString(QComboBox* pCombo, const QString& text);

// The text of the selected entry; empty when nothing is selected or there is
// no such combo box.
void ComboGetSelText(QWidget* pDialog, QString& text, int nID);
void ComboGetSelText(QComboBox* pCombo, QString& text);

// The combo box of the dialog with that control id, or null.
QComboBox* FindCombo(QWidget* pDialog, int nID);

} // namespace zorv
