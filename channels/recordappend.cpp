#include "channels/recordappend.h"

#include "lib/prompt.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"

#include <mutex>

namespace zorv {

int AddAndAppendRecord(CZorvDoc& doc, const CListDataItem& item, const std::function<void()>& fnUnderLock)
{
    int nCount = 0;
    int nMessage = 0;
    QString text;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        ListViewItems& records = *doc.GetRecords();
        records.Add(item);
        nCount = records.GetCount();
        if (fnUnderLock)
            fnUnderLock();
        nMessage = doc.AppendLastRecord();
        if (nMessage != 0)
            text = doc.AppendMessage(nMessage);
    }
    // The list control repaints from the records, which takes the lock again.
    if (IZorvDocView* pView = doc.GetView())
        pView->SetRecordCount(nCount);
    // Shown without the lock: no thread that reads the list waits on the user.
    if (nMessage != 0)
        Prompt().Message(text, MB_OK | MB_ICONEXCLAMATION, nMessage);
    return nMessage;
}

} // namespace zorv
