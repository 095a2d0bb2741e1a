#pragma once
// The one way a new record enters the open document: under g_csRecords it is
// added to the record list and appended to the file, so that no other saver
// comes between the two; the view's list then shows its new row, and a record
// that could not be written is reported once the lock is released.
#include <functional>

namespace zorv {

class CListDataItem;
class CZorvDoc;

// User-interface thread (it may show a message). fnUnderLock runs while the
// lock is held, after the record is in the list and before it is appended
// (the channel window resets its channel there). Returns 0 when the record
// was written, else the id of the message that was shown (the file, and why
// the disk refused it); the record then stays in the list, which counts as
// changed, and goes into the file with the next record that can be written.
int AddAndAppendRecord(CZorvDoc& doc, const CListDataItem& item, const std::function<void()>& fnUnderLock = {});

} // namespace zorv
