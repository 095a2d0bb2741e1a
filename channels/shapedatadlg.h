#pragma once
// The list of saved shape-factor results (records of type 3), newest first:
// today's whenever it is shown or hidden, all of them on "All entries".
// Modeless: made once, then shown and hidden.
#include "channels/resultlist.h"

namespace zorv {

class CShapeDataDlg : public CResultListDlg {
    Q_OBJECT
public:
    enum { IDD = 166, IDC_LIST = 1023, IDC_ALL_ENTRIES = 1087 };

    // The records come from the document, which is not owned.
    explicit CShapeDataDlg(CZorvDoc* pDoc, QWidget* pParent = nullptr);

    void FillList(bool bAllRecords);

protected:
    void OnShowOrHide() override;

private:
    CResultList* m_pList;
};

} // namespace zorv
