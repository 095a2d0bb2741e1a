/*
 * Sends every dialog run through RunModal to a replaceable runner, kept in a function-local static
 * that SetModalRunner sets. When no runner is set, the dialog's own exec is used.
 */
#include "view/modaldialog.h"

#include <QColorDialog>

namespace zorv {
namespace {

ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}

} // namespace

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int RunModal(QDialog& dlg)
{
    // An empty runner means the dialog's own exec runs.
    if (Runner())
        return Runner()(dlg);
    return dlg.exec();
}

bool ChooseColor(QWidget* parent, const QColor& start, QColor& chosen)
{
    QColorDialog dlg(start, parent);
    // On cancel, chosen is left as it was.
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    chosen = dlg.currentColor();
    return true;
}

} // namespace zorv
