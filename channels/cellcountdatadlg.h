#pragma once
// The list of saved counter results (records of type 2) of today or of all
// days, newest first. Filling it rebuilds the counter's print list, which
// Print previews. Modeless: made once, then shown and hidden.
#include "channels/resultlist.h"

#include <functional>

class QPushButton;

namespace zorv {

class CCounter;

class CCellCountDataDlg : public CResultListDlg {
    Q_OBJECT
public:
    enum { IDD = 145, IDC_LIST = 1023, IDC_PRINT = 1021, IDC_ALL_RECORDS = 1087 };

    // The records come from the document, the print list is the counter's;
    // neither is owned.
    CCellCountDataDlg(CZorvDoc* pDoc, CCounter* pCounter, QWidget* pParent = nullptr);

    // Print: the view's print preview of the counter's print list.
    void SetPrintPreview(std::function<void()> fn) { m_fnPrintPreview = std::move(fn); }
    // Close and the close box: the view leaves the cell-count print source.
    void SetOnClose(std::function<void()> fn) { m_fnClose = std::move(fn); }

    // The rows and the counter's print list anew from the document's records.
    void FillList(bool bAllRecords);
    // Button 1087: today's results or all of them.
    void OnAllRecords();
    void OnPrint();

    int m_bAllRecords = 0;

    void done(int r) override;

protected:
    void OnShowOrHide() override;

private:
    CCounter* m_pCounter;
    std::function<void()> m_fnPrintPreview;
    std::function<void()> m_fnClose;
    CResultList* m_pList;
    QPushButton* m_pAllRecords;
};

} // namespace zorv
