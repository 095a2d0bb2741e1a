/*
 * Makes the dialog's OK and Cancel buttons, OK the default, and centres them in a row between
 * equal stretches for the caller's layout.
 */
#include "dialogs/dialogbuttons.h"

#include "res/texts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zorv {

OkCancelButtons MakeOkCancelButtons(QWidget* pDialog, const QString& okText, const QString& cancelText)
{
    OkCancelButtons b;
    b.pOk = new QPushButton(okText, pDialog);
    b.pOk->setObjectName(QStringLiteral("IDOK"));
    b.pOk->setDefault(true);
    b.pCancel = new QPushButton(cancelText.isEmpty() ? LoadText(IDS_CANCEL) : cancelText, pDialog);
    b.pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    // Focused, an auto-default Cancel would take Enter away from OK.
    b.pCancel->setAutoDefault(false);
    b.pRow = new QHBoxLayout;
    b.pRow->addStretch(1);
    b.pRow->addWidget(b.pOk);
    b.pRow->addWidget(b.pCancel);
    b.pRow->addStretch(1);
    return b;
}

} // namespace zorv
