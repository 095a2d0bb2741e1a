#include "output/jobprintdialog.h"

#include <QPrinter>

namespace zorv {

CJobPrintDialog::CJobPrintDialog(QPrinter* pPrinter, QWidget* pParent)
    : QPrintDialog(pPrinter, pParent)
{
    setOption(PrintToFile, true);
    setOption(PrintPageRange, false);
    setOption(PrintSelection, false);
    setOption(PrintCurrentPage, false);
}

void CJobPrintDialog::setVisible(bool visible)
{
    QPrintDialog::setVisible(visible);
    // Qt's own dialog here shows its range choice whatever the options say.
    if (visible)
        if (QWidget* range = findChild<QWidget*>(QStringLiteral("gbPrintRange")))
            range->setVisible(false);
}

} // namespace zorv
