#pragma once
// The OK and Cancel buttons of the program's dialogs, centred in a row.
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace zorv {

struct OkCancelButtons {
    QPushButton* pOk = nullptr;     // "IDOK", the default button
    QPushButton* pCancel = nullptr; // "IDCANCEL", which Enter does not press
    QHBoxLayout* pRow = nullptr;    // for the dialog's layout
};

// The dialog connects the buttons itself. An empty cancelText gives "Cancel"
// in the chosen language.
OkCancelButtons MakeOkCancelButtons(QWidget* pDialog, const QString& okText, const QString& cancelText = QString());

} // namespace zorv
