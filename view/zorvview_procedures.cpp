// Where the channel-1 procedures start from the view's commands: the shape
// factor and the platelet counter run on worker threads of their own with the
// claim on channel 1 (released when the claim goes), their lists and the von
// Willebrand result are modeless dialogs of the view. Until a procedure is
// there its command does nothing, and channel 1 is free again at once.
#include "view/zorvview.h"

namespace zorv {

void CZorvView::RunShapeFactor(CChannelClaim claim) { (void)claim; }

void CZorvView::RunCounter(CChannelClaim claim) { (void)claim; }

bool CZorvView::ShowCellCountList() { return false; }

bool CZorvView::ShowCounterRecalc() { return false; }

bool CZorvView::ShowWillebrandResult() { return false; }

} // namespace zorv
