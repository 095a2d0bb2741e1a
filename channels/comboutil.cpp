/*
 * Finds a dialog's combo box by its control id, written as a decimal object name, to append text
 * or read the selected text. The dialog forms pass FindCombo's result, which may be null, on to
 * the combo-box forms.
 */
#include "channels/comboutil.h"

#include <QComboBox>

namespace zorv {

QComboBox* FindCombo(QWidget* pDialog, int nID)
{
    if (!pDialog)
        return nullptr;
    return pDialog->findChild<QComboBox*>(QString::number(nID));
}

int ComboAddString(QComboBox* pCombo, const QString& text)
{
    if (!pCombo)
        return CB_ERR;
    pCombo->addItem(text);
    // addItem appends at the end, so the new index is count minus one: with two entries already
    // present it is 2.
    return pCombo->count() - 1;
}

int ComboAddString(QWidget* pDialog, const QString& text, int nID)
{
    return ComboAddString(FindCombo(pDialog, nID), text);
}

void ComboGetSelText(QComboBox* pCombo, QString& text)
{
    text.clear();
    if (pCombo && pCombo->currentIndex() >= 0)
        text = pCombo->itemText(pCombo->currentIndex());
}

void ComboGetSelText(QWidget* pDialog, QString& text, int nID)
{
    ComboGetSelText(FindCombo(pDialog, nID), text);
}

} // namespace zorv
