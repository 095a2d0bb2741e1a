// The view's part in the shape factor and the von Willebrand factor: Shape/New
// starts the application's shape evaluator with the claim on channel 1, and
// vWF Calculation shows the result dialog, which reads the view's list, its
// slope settings and switches, and whose result print source 1 prints.
#include "view/zorvview.h"

#include "channels/guibridge.h"
#include "channels/shapeevaluator.h"
#include "output/viewprinting.h"
#include "view/willebrandresultdlg.h"

namespace zorv {

void CZorvView::RunShapeFactor(CChannelClaim claim)
{
    if (!m_pShapeEvaluator)
        return;
    ProcedureRunServices s;
    s.pEngine = &m_engine;
    s.pSettings = &g_settings;
    s.pBridge = GuiBridge();
    const QPointer<CZorvView> self(this);
    s.fnModel = [self] { return self ? self->Session().GetModel() : 0; };
    s.fnSerial = [self] { return self ? self->Session().GetSerial() : 0; };
    m_pShapeEvaluator->Start(std::move(claim), s);
}

CWillebrandResultDlg* CZorvView::GetWillebrandDlg() const { return m_pWillebrandDlg; }

bool CZorvView::ShowWillebrandResult()
{
    if (!m_pWillebrandDlg) {
        m_pWillebrandDlg = new CWillebrandResultDlg(this);
        WillebrandResultHooks h;
        h.pDocument = m_pDocument;
        h.fnFirstSelected = [this] { return GetFirstSelectedRecord(); };
        h.fnSlopeParams = [this] {
            return WillebrandSlopeParams{m_nWillebrandHalf1, m_nWillebrandHalf2, m_bSmoothing != 0,
                                         m_bWillebrandOnRadius != 0};
        };
        h.fnSendCommand = [this](int nCommandId) {
            if (m_pFrame)
                m_pFrame->OnCommand(nCommandId);
        };
        h.fnResetPrintSource = [this] { m_nPrintSource = 0; };
        m_pWillebrandDlg->Create(h);
        m_fnWillebrandPrint = WillebrandPrintSource();
    }
    m_pWillebrandDlg->ShowAndCompute();
    return true;
}

std::function<WillebrandPrintData()> CZorvView::WillebrandPrintSource()
{
    const QPointer<CZorvView> self(this);
    return [self] {
        WillebrandPrintData d;
        CWillebrandResultDlg* dlg = self ? self->m_pWillebrandDlg.data() : nullptr;
        if (!dlg)
            return d;
        d.strName = dlg->m_strName;
        d.strDate = dlg->m_strDate;
        d.dTestSlope = dlg->m_dTestSlope;
        d.dFactor = dlg->m_dFactor;
        // The plot of the result as it stands now.
        d.plot = [plot = dlg->PlotData()](QPainter& dc, const QRect& rect) { DrawCalibrationPlot(dc, rect, plot); };
        return d;
    };
}

} // namespace zorv
