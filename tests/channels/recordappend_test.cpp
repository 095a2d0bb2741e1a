// A record entering the open document: added and appended under the record
// lock, and a record the disk refused reported once the lock is free.
#include "channels/recordappend.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "tests/support/faultydisk.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <mutex>

namespace zorv::test {
namespace {

// Tells whether another thread could take the record lock while a message was up.
class LockProbePrompt : public RecordingPrompt {
public:
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        // The probe runs on a second thread because g_csRecords is a recursive mutex, so a
        // try-lock on this thread would succeed even while this thread held it. The get() call
        // waits, so the answer is stored before the message is recorded.
        lockFree.push_back(std::async(std::launch::async, [] {
                               std::unique_lock<std::recursive_mutex> lock(g_csRecords, std::try_to_lock);
                               return lock.owns_lock();
                           }).get());
        return RecordingPrompt::Message(text, type, nTextId);
    }
    std::vector<bool> lockFree;
};

// With the disk filled, the append is refused: the call returns the same text id as the one
// message shown, and that message names the file and gives the disk-full reason.
TEST(RecordAppend, ARefusedRecordIsReportedWithItsFileAndGoesWithTheNextOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("doc.qzv");
    LockProbePrompt prompt;
    CZorvDoc doc;
    ASSERT_TRUE(doc.OpenFile(path));
    FaultyDisk disk;
    disk.Fill();

    int nUnderLock = 0;
    // The callback runs under the record lock exactly once, even though writing the record fails.
    EXPECT_EQ(AddAndAppendRecord(doc, MakeRecord(0, 4), [&] { ++nUnderLock; }), 21010);
    EXPECT_EQ(nUnderLock, 1);
    const std::vector<ShownMessage> shown = prompt.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].nTextId, 21010);
    EXPECT_EQ(shown[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(shown[0].text.contains(LoadText(IDS_REASON_DISK_FULL)));
    // A single true shows that the one report came after the record lock had been released.
    EXPECT_EQ(prompt.lockFree, std::vector<bool>{true});
    // The refused record stays in the document, so the document is still modified.
    EXPECT_TRUE(doc.GetRecords()->IsModified());

    disk.Free();
    // Once the disk has room, this append also writes the record refused earlier. The reread file
    // holds both records in order, no second message appears, and the document is no longer
    // modified.
    EXPECT_EQ(AddAndAppendRecord(doc, MakeRecord(1, 4)), 0);
    EXPECT_EQ(prompt.Shown().size(), 1u);
    EXPECT_FALSE(doc.GetRecords()->IsModified());
    CZorvDoc reread;
    ASSERT_TRUE(reread.OpenFile(path));
    ASSERT_EQ(reread.GetRecords()->GetCount(), 2);
    EXPECT_EQ(reread.GetRecords()->GetAt(0)->m_nType, 0);
    EXPECT_EQ(reread.GetRecords()->GetAt(1)->m_nType, 1);
}

} // namespace
} // namespace zorv::test
