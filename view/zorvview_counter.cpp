// The view's part in the platelet counter: the run started with the claim on
// channel 1 after the command's second, the cell-count list with its print
// preview, and the Debug menu's recalculation of saved counts.
#include "view/zorvview.h"

#include "channels/cellcountdatadlg.h"
#include "channels/counter.h"
#include "channels/counterrecalcdlg.h"
#include "res/commandids.h"

namespace zorv {
namespace {

template <class Dialog>
void ShowModeless(Dialog* pDialog)
{
    pDialog->show();
    pDialog->raise();
    pDialog->activateWindow();
}

} // namespace

void CZorvView::RunCounter(CChannelClaim claim)
{
    // Without a counter the claim goes with the argument: channel 1 is free.
    if (!m_pCounter)
        return;
    const QPointer<CZorvView> self(this);
    ProcedureRunServices services;
    services.pEngine = &m_engine;
    services.pSettings = &g_settings;
    services.fnModel = [self] { return self ? self->Session().GetModel() : 0; };
    services.fnSerial = [self] { return self ? self->Session().GetSerial() : 0; };
    m_pCounter->Start(std::move(claim), services);
}

bool CZorvView::ShowCellCountList()
{
    if (!m_pCellCountDlg) {
        m_pCellCountDlg = new CCellCountDataDlg(m_pDocument, m_pCounter, this);
        const QPointer<CZorvView> self(this);
        // The preview prints the counter's list while the print source is 2.
        m_pCellCountDlg->SetPrintPreview([self] {
            if (self && self->m_pFrame)
                self->m_pFrame->OnCommand(ID_FILE_PRINT_PREVIEW);
        });
        m_pCellCountDlg->SetOnClose([self] {
            if (self) {
                self->m_nPrintSource = 0;
                self->m_bCellCountShown = 0;
            }
        });
    }
    ShowModeless(m_pCellCountDlg.data());
    return true;
}

bool CZorvView::ShowCounterRecalc()
{
    if (!m_pCounterRecalcDlg)
        m_pCounterRecalcDlg = new CCounterRecalcDlg(m_pDocument, m_pCounter, this);
    ShowModeless(m_pCounterRecalcDlg.data());
    return true;
}

CCellCountDataDlg* CZorvView::GetCellCountDlg() const { return m_pCellCountDlg.data(); }

CCounterRecalcDlg* CZorvView::GetCounterRecalcDlg() const { return m_pCounterRecalcDlg.data(); }

} // namespace zorv
