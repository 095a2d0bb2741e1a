/*
 * Makes the procedure dialogs' push buttons. Each gets a text from the text table and an object
 * name by which the dialog can look it up.
 */
#include "channels/proceduretexts.h"

#include "res/texts.h"

#include <QPushButton>

namespace zorv {

QPushButton* MakeDialogButton(QWidget* pDialog, const char* pszName, int nTextId)
{
    auto* button = new QPushButton(LoadText(nTextId), pDialog);
    button->setObjectName(QString::fromLatin1(pszName));
    button->setAutoDefault(false);
    return button;
}

QPushButton* MakeDialogButton(QWidget* pDialog, int nID, int nTextId)
{
    return MakeDialogButton(pDialog, QByteArray::number(nID).constData(), nTextId);
}

} // namespace zorv
