#pragma once
#include "res/textids.h"
// Text ids of the channel-1 procedures and their dialogs, and the buttons
// those dialogs make.
#include <QString>

class QPushButton;
class QWidget;

namespace zorv {

// A push button with the object name of its control id and the text of nTextId.
QPushButton* MakeDialogButton(QWidget* pDialog, int nID, int nTextId);
// The same for the buttons named "IDOK" and "IDCANCEL".
QPushButton* MakeDialogButton(QWidget* pDialog, const char* pszName, int nTextId);

} // namespace zorv
