// Where the channel-1 procedures start from the view's commands: the shape
// factor runs on a worker thread of its own with the claim on channel 1
// (released when the claim goes), its list and the von Willebrand result are
// modeless dialogs of the view. Until a procedure is there its command does
// nothing, and channel 1 is free again at once. The counter's are in
// view/zorvview_counter.cpp.
#include "view/zorvview.h"

namespace zorv {

void CZorvView::RunShapeFactor(CChannelClaim claim) { (void)claim; }

bool CZorvView::ShowWillebrandResult() { return false; }

} // namespace zorv
