#pragma once
// Pieces the output dialogs are built of: a titled group of radio buttons
// and the row of the closing buttons.
#include <QString>

#include <initializer_list>
#include <utility>

class QButtonGroup;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QWidget;

namespace zorv {

// Radio buttons named by their control ids, with their texts, numbered 0, 1,
// ... in the button group.
QGroupBox* MakeRadioGroup(QWidget* pParent, const QString& title,
                          std::initializer_list<std::pair<int, QString>> buttons, QButtonGroup*& pGroup);

// The default button "IDOK" accepts, "IDCANCEL" rejects; the row keeps them
// at its right.
QHBoxLayout* MakeOkCancelRow(QDialog* pDialog, const QString& okText, const QString& cancelText);

} // namespace zorv
