// Where the platelet counter starts from the view's commands: it runs on a
// worker thread of its own with the claim on channel 1 (released when the
// claim goes); its lists are modeless dialogs of the view. Until the
// procedure is there its command does nothing, and channel 1 is free again
// at once. The shape factor and the von Willebrand result are in
// view/zorvview_willebrand.cpp.
#include "view/zorvview.h"

namespace zorv {

void CZorvView::RunCounter(CChannelClaim claim) { (void)claim; }

bool CZorvView::ShowCellCountList() { return false; }

bool CZorvView::ShowCounterRecalc() { return false; }

} // namespace zorv
