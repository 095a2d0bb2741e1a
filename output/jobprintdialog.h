#pragma once
// The print dialog of the view's jobs, which always print from page 1 to
// their end: it offers no page range; its file output writes PDF.
#include <QPrintDialog>

namespace zorv {

class CJobPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    CJobPrintDialog(QPrinter* pPrinter, QWidget* pParent = nullptr);
    void setVisible(bool visible) override;
};

} // namespace zorv
