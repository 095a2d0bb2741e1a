/*
 * Drives CZorvDoc on real files in a temporary folder: appending records, saving whole, Save As,
 * opening, closing, damaged files, failures injected through FaultyDisk, the questions asked
 * before a list with unsaved records is given up, appending checked records to another file, and
 * exporting. ScriptedDialogs answers the file dialogs and a recording prompt keeps every message,
 * so each test checks both the file bytes and the ids and texts shown. FileBytes builds expected
 * file contents from the records: the magic, a zero, the record count and the current row,
 * followed by every record's bytes.
 */
#include "lib/filedialogs.h"
#include "lib/filters.h"
#include "records/archive.h"
#include "records/listviewitems.h"
#include "records/registry.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "tests/support/faultydisk.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::FaultyDisk;
using zorv::test::ExpectedRecordBytes;
using zorv::test::MakeRecord;
using zorv::test::RecordingPrompt;
using zorv::test::ShownMessage;

namespace {

// Answers file questions from a script; an empty answer is Cancel.
class ScriptedDialogs : public IFileDialogs {
public:
    // Registers itself as the file dialogs the program asks for as long as it lives; the
    // destructor unregisters it.
    ScriptedDialogs() { SetFileDialogs(this); }
    ~ScriptedDialogs() override { SetFileDialogs(nullptr); }
    bool GetOpenFileName(const FileDialogRequest& rq, QString& path) override { return Next(rq, path); }
    bool GetSaveFileName(const FileDialogRequest& rq, QString& path) override { return Next(rq, path); }

    std::deque<QString> answers;
    std::vector<FileDialogRequest> asked;

private:
    // Every request is kept in asked, even when no answer is left. Answers are used in order, and
    // an empty queue or an empty answer returns false, as Cancel would.
    bool Next(const FileDialogRequest& rq, QString& path)
    {
        asked.push_back(rq);
        if (answers.empty())
            return false;
        path = answers.front();
        answers.pop_front();
        return !path.isEmpty();
    }
};

// A file that is missing or cannot be opened reads as empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads the 32-bit little-endian record count at byte 8, after the four-byte magic and the zero at
// byte 4. The file must be at least 12 bytes long.
int32_t CountAt8(const QByteArray& file) { return qFromLittleEndian<int32_t>(file.constData() + 8); }

// The file's bytes as built from the layout: header, then every record.
QByteArray FileBytes(const std::vector<CListDataItem>& records, int nCurrent)
{
    // The header ends at byte 16. Byte 12 holds the current row, as the close test reads it there.
    QByteArray all = Bytes().raw("zorv").i32(0).i32(int32_t(records.size())).i32(nCurrent);
    for (const CListDataItem& r : records)
        all += ExpectedRecordBytes(r);
    return all;
}

// Also keeps the caption of each message that has its own.
class CaptionPrompt : public RecordingPrompt {
public:
    // Keeps the id and caption, then passes the message on through Message, so it is also counted
    // among the messages shown.
    int MessageWithCaption(const QString& text, const QString& caption, unsigned type, int nTextId) override
    {
        captions.push_back({nTextId, caption});
        return Message(text, type, nTextId);
    }
    std::vector<std::pair<int, QString>> captions;
};

class Document : public ::testing::Test {
protected:
    // For each test the registry is placed in the temporary folder, and it is reset with an empty
    // folder afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Registry::SetBaseFolder(m_dir.filePath("registry"));
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Opens a new file holding the given records.
    void OpenWith(const QString& path, std::initializer_list<int> types)
    {
        // The path need not exist: a new path opens as an empty file, as the first test shows.
        ASSERT_TRUE(doc.OpenFile(path));
        for (int nType : types) {
            // Type 4 records get 3 as the third argument and the others get 0. Each record is
            // appended as soon as it is added, so the file holds them all.
            doc.GetRecords()->Add(MakeRecord(nType, 5, nType == 4 ? 3 : 0));
            ASSERT_EQ(doc.AppendLastRecord(), 0);
        }
    }

    QTemporaryDir m_dir;
    CaptionPrompt prompt;
    ScriptedDialogs dialogs;
    // Members are destroyed in reverse order, so doc goes first, while the dialogs are still
    // registered and the prompt still records.
    CZorvDoc doc;
};

TEST_F(Document, AppendCountsEachRecordAndKeepsTheFileReadable)
{
    const QString path = Path("a.qzv");
    ASSERT_TRUE(doc.OpenFile(path));
    // Opening a new path leaves an empty file; the header is written only with the first record.
    ASSERT_EQ(ReadAll(path).size(), 0);

    // The first record into an empty file writes the header; every later one
    // goes to the end and counts itself in the header.
    for (int nType : {0, 2, 4}) {
        doc.GetRecords()->Add(MakeRecord(nType, 4, nType == 4 ? 2 : 0));
        ASSERT_EQ(doc.AppendLastRecord(), 0);
        const QByteArray file = ReadAll(path);
        // After each append the file equals the layout of the whole list with current row 0. It
        // also reads back through ListViewItems::Serialize with as many records as the list holds.
        EXPECT_EQ(file, FileBytes(doc.GetRecords()->m_arrListData, 0));
        ListViewItems check;
        CArchive ar(file);
        EXPECT_EQ(check.Serialize(ar), ListSerializeResult::ok);
        EXPECT_EQ(check.m_arrListData.size(), doc.GetRecords()->m_arrListData.size());
    }

    // Records deleted from the list stay in the file until it is saved whole.
    doc.GetRecords()->RemoveAt(0);
    doc.GetRecords()->Add(MakeRecord(1, 3));
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    // Three records were in the file, one was removed from the list and one appended. The count at
    // byte 8 is therefore 4, not the list's 3.
    EXPECT_EQ(CountAt8(ReadAll(path)), 4);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(Document, AppendToAVanishedFileReturnsTheMessageInsteadOfShowingIt)
{
    const QString path = Path("gone.qzv");
    OpenWith(path, {0});
    ASSERT_TRUE(QFile::remove(path));
    doc.GetRecords()->Add(MakeRecord(0, 3));
    // The caller holds the record lock: it shows the message after releasing it.
    EXPECT_EQ(doc.AppendLastRecord(), 21010);
    // AppendLastRecord returned 21010 and showed nothing; AppendMessage(21010) builds the text
    // afterwards.
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_TRUE(doc.AppendMessage(21010).contains(LoadText(IDS_REASON_FILE_GONE)));
    // The file is not created again, and the list keeps both records.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(doc.GetRecords()->GetCount(), 2);
}

TEST_F(Document, SaveWritesTheWholeListAsTheListSerialises)
{
    const QString path = Path("s.qzv");
    OpenWith(path, {0, 2, 1, 3, 4});
    doc.GetRecords()->RemoveAt(1); // the von Willebrand record
    // Current row 2 of the four remaining records is written into the header.
    doc.GetRecords()->m_nCurrent = 2;
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 2));

    // Only hidden results: all are written, counted and none shown.
    CZorvDoc other;
    // Records of types 2 and 3 are written and counted in the header. After reopening, GetCount is
    // 0 while the array holds 2, so GetCount counts only the records shown.
    const QString hidden = Path("h.qzv");
    ASSERT_TRUE(other.OpenFile(hidden));
    other.GetRecords()->Add(MakeRecord(2, 2));
    other.GetRecords()->Add(MakeRecord(3, 2));
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(CountAt8(ReadAll(hidden)), 2);
    ASSERT_TRUE(other.OpenFile(hidden));
    EXPECT_EQ(other.GetRecords()->GetCount(), 0);
    EXPECT_EQ(other.GetRecords()->m_arrListData.size(), 2u);

    // An empty list leaves an empty file.
    other.GetRecords()->RemoveAll();
    // With no records not even a header is written.
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(ReadAll(hidden).size(), 0);
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(Document, SaveOfRecordsLargerThanAWriteBlockKeepsEveryByte)
{
    // Records laid out so that the mebibyte edges of the file fall inside an
    // archived name, between the two halves of a curve value and inside the
    // raw samples; the file is saved, then saved over without a record.
    constexpr qint64 kMiB = 1 << 20;
    auto size = [](const CListDataItem& r) { return qint64(ExpectedRecordBytes(r).size()); };

    // A ends 28 bytes before the first edge: B's type, its name's mark and
    // length, then ten of its code units lie before it.
    CListDataItem a = MakeRecord(0, 0);
    a.m_strComment.clear();
    // This is the space left for A after A's size without points. It is filled with 24-byte points
    // and 2-byte comment letters so that the header plus A ends 28 bytes before 1 MiB. The
    // assertion below holds only if the remainder left after the points is even.
    const qint64 nLeftA = kMiB - 28 - DOC_HEADER_SIZE - size(a);
    a = MakeRecord(0, int(nLeftA / 24));
    a.m_strComment = QString(int(nLeftA % 24 / 2), QLatin1Char('c'));
    const qint64 nB = DOC_HEADER_SIZE + size(a);
    ASSERT_EQ(nB, kMiB - 28);

    // B's curves start so that the second edge falls 12 bytes into a point.
    constexpr int kPointsB = 65536, kRawB = 600000;
    CListDataItem b = MakeRecord(4, kPointsB, kRawB);
    b.m_strName = QString(200, QChar(0x0416));
    b.m_strComment.clear();
    // B's curves begin at B's end, less its 2-byte raw samples, a 4-byte field and 24 bytes per
    // point.
    const qint64 nCurvesB0 = nB + size(b) - 2 * kRawB - 4 - 24 * kPointsB;
    // Each comment letter moves the curves by 2 bytes. The formula gives the bytes still needed to
    // put 2 MiB 12 bytes into a point, kept non-negative by adding 24 before the second modulo.
    // With a remainder of 20, for example, it adds 8 bytes, which is four letters.
    b.m_strComment = QString(int(((2 * kMiB - nCurvesB0 - 12) % 24 + 24) % 24 / 2), QLatin1Char('c'));
    const qint64 nCurvesB = nB + size(b) - 2 * kRawB - 4 - 24 * kPointsB;
    ASSERT_EQ((2 * kMiB - nCurvesB) % 24, 12);
    ASSERT_LT(nCurvesB, 2 * kMiB);
    ASSERT_GT(nCurvesB + 24 * kPointsB, 2 * kMiB);
    // B's raw samples must span the 3 MiB edge.
    const qint64 nRawB = nB + size(b) - 2 * kRawB;
    ASSERT_LT(nRawB, 3 * kMiB);
    ASSERT_GT(nRawB + 2 * kRawB, 3 * kMiB);

    const QString path = Path("large.qzv");
    ASSERT_TRUE(doc.OpenFile(path));
    for (const CListDataItem* r : {&a, &b})
        doc.GetRecords()->Add(*r);
    // A third, small record follows the two large ones, with current row 1.
    doc.GetRecords()->Add(MakeRecord(1, 3));
    doc.GetRecords()->m_nCurrent = 1;
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 1));

    // Saving over the file with A gone moves every edge to a different place in the new file.
    ASSERT_TRUE(doc.GetRecords()->RemoveAt(0));
    doc.GetRecords()->m_nCurrent = 0;
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 0));
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(Document, FailedSaveAsKeepsTheDocumentOnItsFile)
{
    const QString path = Path("keep.qzv");
    OpenWith(path, {0, 4});
    const QByteArray before = ReadAll(path);
    // The record is added to the list without being appended, so the list holds three records and
    // the file two.
    doc.GetRecords()->Add(MakeRecord(1, 3)); // in the list only

    // Save As into a folder that cannot exist: reported, and the document
    // stays on its own file.
    ASSERT_TRUE(QDir().mkpath(Path("plain")));
    // A regular file named plain/file makes plain/file/new.qzv impossible to create.
    WriteAll(Path("plain/file"), "x");
    dialogs.answers = {Path("plain/file/new.qzv")};
    doc.OnFileSaveAs();
    // 23001 is the only message, and the document keeps its path, its file and its list.
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23001});
    EXPECT_EQ(doc.GetPathName().toStdString(), path.toStdString());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(doc.GetRecords()->GetCount(), 3);
}

TEST_F(Document, FailedSaveInPlaceKeepsTheOldFile)
{
    // A name so long that no temporary file can sit beside it under a
    // longer name: the new contents can never replace the old ones.
    const QString path = Path(QString(248, QLatin1Char('n')) + ".qzv");
    // 248 letters plus ".qzv" make a 252-character name.
    OpenWith(path, {0, 4});
    const QByteArray before = ReadAll(path);
    ASSERT_FALSE(before.isEmpty());
    // The removal gives Save something to write. The save fails with 23001 and the old file stays
    // byte for byte.
    doc.GetRecords()->RemoveAt(0);
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23001});
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(doc.GetRecords()->GetCount(), 1);
}

TEST_F(Document, FailedOpenKeepsThePreviousDocument)
{
    const QString path = Path("prev.qzv");
    OpenWith(path, {0, 1});
    const QByteArray before = ReadAll(path);
    // Set by hand so that OpenDocument first asks 32910 about saving; IDNO answers it.
    doc.GetRecords()->m_bModified = 1;

    // The file starts with "Zorv", so the magic does not match. Because plain is a file,
    // plain/new.qzv cannot be created.
    WriteAll(Path("foreign.qzv"), "Zorv and more");
    WriteAll(Path("plain"), "x");
    const struct {
        QString path;
        int nMessage;
    } cases[] = {
        {Path("foreign.qzv"), 33022},        // wrong magic
        {Path("plain/new.qzv"), 33039},      // cannot be created
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        prompt.Clear();
        prompt.Answer(IDNO); // do not save the changes
        // Each failed open shows the question and then its own message, and it clears the open
        // flag. Path, list and modified flag stay as they were.
        EXPECT_FALSE(doc.OpenDocument(c.path));
        EXPECT_EQ(prompt.ShownIds(), (std::vector<int>{32910, c.nMessage}));
        EXPECT_FALSE(doc.IsOpenFlagSet());
        EXPECT_EQ(doc.GetPathName().toStdString(), path.toStdString());
        EXPECT_EQ(doc.GetRecords()->GetCount(), 2);
        EXPECT_EQ(doc.GetRecords()->m_bModified, 1);
    }
    // The question has a caption of its own.
    ASSERT_FALSE(prompt.captions.empty());
    // Only the question goes through MessageWithCaption with the IDS_QUESTION caption, and it
    // offers Yes and No only.
    EXPECT_EQ(prompt.captions[0], (std::pair<int, QString>{32910, LoadText(IDS_QUESTION)}));
    EXPECT_EQ(prompt.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ReadAll(path), before);
    // The list still matches the file, so saving now writes the same bytes.
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(Document, DamagedFileOpensWithWhatCanBeReadAndIsNeverWritten)
{
    const std::vector<CListDataItem> three = {MakeRecord(0, 5), MakeRecord(2, 4), MakeRecord(4, 3, 2)};
    const QByteArray whole = FileBytes(three, 1);
    QByteArray overCounted = whole;
    // The count at byte 8 becomes 5 in a file holding 3 records.
    overCounted.replace(8, 4, Bytes().i32(5).data());
    const struct {
        const char* name;
        QByteArray bytes;
        // The number of records the open is expected to keep.
        size_t nRead;
    } cases[] = {
        {"cut inside the third record", whole.left(whole.size() - 10), 2},
        {"cut inside the header", whole.left(9), 0},
        {"counts records it does not hold", overCounted, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.Clear();
        dialogs.asked.clear();
        const QString path = Path("damaged.qzv");
        WriteAll(path, c.bytes);

        // Opened with the records before the damage, and the user is told how many.
        ASSERT_TRUE(doc.OpenDocument(path));
        // A damaged file still opens. Message 21000 reports the number of records kept through the
        // %d in IDS_FILE_DAMAGED.
        EXPECT_TRUE(doc.IsDamaged());
        EXPECT_TRUE(doc.IsOpenFlagSet());
        ASSERT_EQ(prompt.ShownIds(), std::vector<int>{21000});
        EXPECT_EQ(prompt.Shown()[0].text, LoadText(IDS_FILE_DAMAGED).replace("%d", QString::number(c.nRead)));
        ASSERT_EQ(doc.GetRecords()->m_arrListData.size(), c.nRead);
        for (size_t k = 0; k < c.nRead; ++k)
            EXPECT_EQ(ExpectedRecordBytes(doc.GetRecords()->m_arrListData[k]), ExpectedRecordBytes(three[k]));

        // A new record stays in the list, marked for saving, and the file is untouched.
        doc.GetRecords()->Add(MakeRecord(1, 6));
        // The append is refused with 21001 and the list counts as modified. Closing then leaves
        // the file bytes unchanged.
        EXPECT_EQ(doc.AppendLastRecord(), 21001);
        EXPECT_TRUE(doc.GetRecords()->IsModified());
        doc.OnCloseDocument();
        EXPECT_EQ(ReadAll(path), c.bytes);

        // Save goes to another file: the damaged one is refused by name.
        const QString copy = Path(QString::fromLatin1("saved-%1.qzv").arg(c.nRead));
        // The first answer is the damaged file itself, which is refused with 21002. The dialog
        // comes back and takes the copy, making two requests.
        dialogs.answers = {path, copy};
        prompt.Clear();
        ASSERT_TRUE(doc.Save());
        EXPECT_EQ(prompt.ShownIds(), std::vector<int>{21002});
        EXPECT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(ReadAll(path), c.bytes);
        // The copy holds every record of the list, including the one the append refused, with the
        // list's current row.
        EXPECT_EQ(ReadAll(copy), FileBytes(doc.GetRecords()->m_arrListData, doc.GetRecords()->m_nCurrent));
        EXPECT_EQ(doc.GetPathName().toStdString(), copy.toStdString());
        EXPECT_FALSE(doc.IsDamaged());

        // From there on records go to the new file.
        doc.GetRecords()->Add(MakeRecord(0, 2));
        EXPECT_EQ(doc.AppendLastRecord(), 0);
        EXPECT_EQ(ReadAll(copy), FileBytes(doc.GetRecords()->m_arrListData, doc.GetRecords()->m_nCurrent));
        EXPECT_EQ(ReadAll(path), c.bytes);
        // Cleared so that the next row's OpenDocument asks no question.
        doc.GetRecords()->m_bModified = 0;
    }
}

TEST_F(Document, AFileDamagedBehindTheDocumentIsNotAppendedTo)
{
    const QString path = Path("changed.qzv");
    OpenWith(path, {0, 1});
    QByteArray bytes = ReadAll(path);
    // Cutting 30 bytes damages the last record behind the open document.
    bytes.chop(30); // the last record lost its end
    WriteAll(path, bytes);
    doc.GetRecords()->Add(MakeRecord(0, 3));
    // The append is refused with 21001 and the document now counts as damaged. The file keeps its
    // cut bytes and the list keeps all three records.
    EXPECT_EQ(doc.AppendLastRecord(), 21001);
    EXPECT_TRUE(doc.IsDamaged());
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(doc.GetRecords()->GetCount(), 3);
}

// A record of its own name, to tell the records apart in the file.
CListDataItem Named(int nType, const char* name)
{
    // The names set here make the records differ in the file bytes.
    CListDataItem r = MakeRecord(nType, 4);
    r.m_strName = QString::fromUtf8(name);
    return r;
}

TEST_F(Document, RecordsRefusedByAFullDiskGoIntoTheFileFirstOnceItHasRoom)
{
    const QString path = Path("full.qzv");
    OpenWith(path, {0, 2});
    const QByteArray before = ReadAll(path);
    ListViewItems& list = *doc.GetRecords();
    FaultyDisk disk;
    // The full disk refuses every write until Free.
    disk.Fill();
    const char* names[] = {"first", "second", "third"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The second record is of type 3.
        list.Add(Named(n == 2 ? 3 : 0, names[n - 1]));
        ASSERT_EQ(doc.AppendLastRecord(), 21010);
        // Nothing half-written stays behind, and the list counts as changed.
        EXPECT_EQ(ReadAll(path), before);
        // m_nUnwritten counts the records still waiting, 1 to 3. IsModified is true through them,
        // although m_bModified stays 0.
        EXPECT_EQ(list.m_nUnwritten, n);
        EXPECT_TRUE(list.IsModified());
        EXPECT_EQ(list.m_bModified, 0);
        const QString text = doc.AppendMessage(21010);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        EXPECT_TRUE(text.contains(LoadText(IDS_REASON_DISK_FULL))) << text.toStdString();
        // The text includes the count of waiting records, as in ": 3.".
        EXPECT_TRUE(text.contains(QStringLiteral(": %1.").arg(n))) << text.toStdString();
    }
    // refused counts the writes the disk turned down, so the failure came from the injected disk.
    EXPECT_GT(disk.refused, 0);
    EXPECT_TRUE(prompt.Shown().empty());

    // Room again: the next record takes the three with it, in list order.
    disk.Free();
    list.Add(Named(1, "fourth"));
    // One append writes the three waiting records and the fourth, in list order, and the header
    // counts 6.
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    EXPECT_EQ(ReadAll(path), FileBytes(list.m_arrListData, 0));
    EXPECT_EQ(list.m_nUnwritten, 0);
    EXPECT_FALSE(list.IsModified());
    CZorvDoc reread;
    ASSERT_TRUE(reread.OpenFile(path));
    EXPECT_EQ(reread.GetRecords()->m_arrListData.size(), 6u);
}

TEST_F(Document, WhenTheDiskFillsInTheMiddleTheRecordsBeforeStillCount)
{
    const QString path = Path("half.qzv");
    OpenWith(path, {0});
    ListViewItems& list = *doc.GetRecords();
    FaultyDisk disk;
    disk.Fill();
    list.Add(Named(0, "A"));
    ASSERT_EQ(doc.AppendLastRecord(), 21010);
    list.Add(Named(4, "B"));
    ASSERT_EQ(doc.AppendLastRecord(), 21010);
    // first is the opened record and a is the first refused one, A; index 2 is then B.
    const CListDataItem first = list.m_arrListData[0], a = list.m_arrListData[1];

    // Room for A and half of B: A is written and counted, B and C wait.
    disk.room = ExpectedRecordBytes(a).size() + ExpectedRecordBytes(list.m_arrListData[2]).size() / 2;
    list.Add(Named(0, "C"));
    ASSERT_EQ(doc.AppendLastRecord(), 21010);
    // With room for A and only half of B, A is written and counted, nothing of B stays, and B and
    // C wait. So m_nUnwritten is 2 and the message counts 2.
    EXPECT_EQ(ReadAll(path), FileBytes({first, a}, 0));
    EXPECT_EQ(list.m_nUnwritten, 2);
    EXPECT_TRUE(doc.AppendMessage(21010).contains(QStringLiteral(": 2.")));

    disk.Free();
    list.Add(Named(0, "D"));
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    EXPECT_EQ(ReadAll(path), FileBytes(list.m_arrListData, 0));
    EXPECT_FALSE(list.IsModified());
}

TEST_F(Document, ARefusedAppendSaysWhyInBothLanguagesAndLeavesTheFileAsItWas)
{
    // Where the injected error strikes: opening the file, syncing it, or patching the count in
    // place.
    enum Step { open, sync, inPlace };
    const struct {
        const char* name;
        Step step;
        int nError;
        int nReason; // 0: the system's own text
    } cases[] = {
        {"read-only disk", open, EROFS, 21012},
        {"no permission", open, EACCES, 21013},
        {"not permitted", open, EPERM, 21013},
        {"quota exceeded", open, EDQUOT, 21011},
        {"sync finds the disk full", sync, ENOSPC, 21011},
        {"sync fails", sync, EIO, 21015},
        {"the count cannot be patched", inPlace, EIO, 21015},
        {"something else", open, EFBIG, 0},
    };
    int nFile = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new file, f1 to f8.
        const QString path = Path(QString::fromLatin1("f%1.qzv").arg(++nFile));
        OpenWith(path, {0, 4});
        const QByteArray before = ReadAll(path);
        {
            // The fault lives only in this block: the row's step picks which error field is set,
            // and the fault ends before the next append.
            FaultyDisk disk;
            (c.step == open ? disk.openError : c.step == sync ? disk.syncError : disk.inPlaceError) = c.nError;
            doc.GetRecords()->Add(Named(0, "refused"));
            ASSERT_EQ(doc.AppendLastRecord(), 21010);
            EXPECT_GT(disk.refused, 0);
        }
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(doc.GetRecords()->m_nUnwritten, 1);
        for (bool bRussian : {false, true}) {
            // The language is switched only around AppendMessage and set back to false at once,
            // before the checks.
            SetTextLanguageRussian(bRussian);
            const QString text = doc.AppendMessage(21010);
            SetTextLanguageRussian(false);
            // The message must open with the first line of IDS_RECORD_NOT_WRITTEN, cut at the
            // first newline.
            EXPECT_TRUE(text.startsWith(LoadText(IDS_RECORD_NOT_WRITTEN, bRussian).section('\n', 0, 0))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path)));
            // A row without its own reason expects the system's text for the error, from
            // qt_error_string. Either text must be non-empty and appear in the message.
            const QString reason = c.nReason ? LoadText(c.nReason, bRussian) : qt_error_string(c.nError);
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_TRUE(text.contains(reason)) << text.toStdString();
        }
        // Once the disk takes writes the record follows into the file.
        doc.GetRecords()->Add(Named(0, "next"));
        // With the fault gone, the waiting record and the new one are written together.
        ASSERT_EQ(doc.AppendLastRecord(), 0);
        EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 0));
    }
}

TEST_F(Document, AReadOnlyFileKeepsItsRecordsInTheListUntilItCanBeWritten)
{
    const QString path = Path("locked.qzv");
    OpenWith(path, {0});
    const QByteArray before = ReadAll(path);
    // Read permission only, for owner, group and others.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The superuser writes read-only files: the disk refuses for it then.
    std::optional<FaultyDisk> disk;
    // If access still reports the file as writable, FaultyDisk refuses it with EACCES instead.
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        disk.emplace().openError = EACCES;
    doc.GetRecords()->Add(Named(0, "kept"));
    ASSERT_EQ(doc.AppendLastRecord(), 21010);
    EXPECT_TRUE(doc.AppendMessage(21010).contains(LoadText(IDS_REASON_NO_PERMISSION)));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(doc.GetRecords()->IsModified());

    // Writable for the owner again, and any injected fault ends with reset.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    disk.reset();
    doc.GetRecords()->Add(Named(0, "after"));
    // The kept record and the new one both reach the file, and nothing is left to save.
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 0));
    EXPECT_FALSE(doc.GetRecords()->IsModified());
}

TEST_F(Document, WaitingRecordsThatAreDeletedOrEditedReachTheFileAsTheListHoldsThem)
{
    const QString path = Path("edits.qzv");
    ASSERT_TRUE(doc.OpenFile(path));
    ListViewItems& list = *doc.GetRecords();
    for (const char* name : {"R0", "R1"}) {
        list.Add(Named(0, name));
        ASSERT_EQ(doc.AppendLastRecord(), 0);
    }
    const CListDataItem r0 = list.m_arrListData[0], r1 = list.m_arrListData[1];
    FaultyDisk disk;
    disk.Fill();
    for (const char* name : {"W1", "W2", "W3"}) {
        list.Add(Named(0, name));
        ASSERT_EQ(doc.AppendLastRecord(), 21010);
    }
    // A written record deleted stays in the file; a waiting one deleted is gone;
    // a waiting one edited is written as edited.
    ASSERT_TRUE(list.RemoveAt(0));
    // R0 was already written, so removing it leaves m_nUnwritten at 3 and R0 in the file.
    EXPECT_EQ(list.m_nUnwritten, 3);
    // The list is now R1, W1, W2, W3, so index 2 is W2. It was waiting, so the count drops to 2
    // and W2 never reaches the file.
    ASSERT_TRUE(list.RemoveAt(2)); // W2
    EXPECT_EQ(list.m_nUnwritten, 2);
    // Index 2 is now W3. Editing it before it is written changes what is written.
    list.GetAt(2)->m_strName = QStringLiteral("W3 edited");
    const CListDataItem w1 = *list.GetAt(1), w3 = *list.GetAt(2);

    disk.Free();
    list.Add(Named(0, "N"));
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    // The file holds both first records, R0 included though deleted, then W1, the edited W3 and N.
    EXPECT_EQ(ReadAll(path), FileBytes({r0, r1, w1, w3, list.m_arrListData.back()}, 0));
    // The deletions still ask to be saved.
    EXPECT_TRUE(list.IsModified());
    EXPECT_EQ(list.m_nUnwritten, 0);
}

TEST_F(Document, SaveWritesTheWaitingRecordsOnceAndAFailedSaveKeepsThemWaiting)
{
    // No temporary file fits beside this name: saving it in place always fails.
    const QString path = Path(QString(248, QLatin1Char('n')) + ".qzv");
    OpenWith(path, {0});
    const QByteArray before = ReadAll(path);
    ListViewItems& list = *doc.GetRecords();
    FaultyDisk disk;
    disk.Fill();
    for (const char* name : {"A", "B"}) {
        list.Add(Named(0, name));
        ASSERT_EQ(doc.AppendLastRecord(), 21010);
    }
    disk.Free();
    // The save fails with 23001 and both records keep waiting.
    EXPECT_FALSE(doc.Save());
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23001});
    EXPECT_EQ(list.m_nUnwritten, 2);

    // Save As writes them with the rest; the records then belong to that file,
    // and the next one is appended there alone.
    const QString other = Path("moved.qzv");
    dialogs.answers = {other};
    // Save As to moved.qzv writes the whole list there and ends the waiting, while the long-named
    // file keeps its bytes.
    doc.OnFileSaveAs();
    ASSERT_EQ(doc.GetPathName().toStdString(), other.toStdString());
    EXPECT_EQ(list.m_nUnwritten, 0);
    EXPECT_FALSE(list.IsModified());
    list.Add(Named(0, "C"));
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    EXPECT_EQ(ReadAll(other), FileBytes(list.m_arrListData, list.m_nCurrent));
    EXPECT_EQ(ReadAll(path), before);
}

// The folder's file names, to see that a failed save leaves nothing behind.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

TEST_F(Document, RecordsOnlyInTheListAreGivenUpOnlyOnAQuestionThatSaysSo)
{
    // Pointing HOME and XDG_CONFIG_HOME into the temporary folder keeps the settings and default
    // folder that Qt derives from them inside it.
    qputenv("HOME", m_dir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/.config").toUtf8());
    enum Entry { fileOpen, openDocument, importClear };
    enum Outcome { saved, saveFails, discarded, kept };
    // Every entry point is tried with every answer: Yes with a save that succeeds or fails on the
    // full disk, No, and Cancel.
    const struct {
        Entry entry;
        int nAnswer;
        Outcome outcome;
    } cases[] = {
        {fileOpen, IDYES, saved},         {fileOpen, IDYES, saveFails},     {fileOpen, IDNO, discarded},
        {fileOpen, IDCANCEL, kept},       {openDocument, IDYES, saved},     {openDocument, IDYES, saveFails},
        {openDocument, IDNO, discarded},  {openDocument, IDCANCEL, kept},   {importClear, IDYES, saved},
        {importClear, IDYES, saveFails},  {importClear, IDNO, discarded},   {importClear, IDCANCEL, kept},
    };
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry " << c.entry << ", answer " << c.nAnswer);
        // Fresh file names for each row, first1 to first12.
        const QString first = Path(QString::fromLatin1("first%1.qzv").arg(++nCase));
        const QString second = Path(QString::fromLatin1("second%1.qzv").arg(nCase));
        OpenWith(first, {0});
        const QByteArray before = ReadAll(first);
        ListViewItems& list = *doc.GetRecords();
        FaultyDisk disk;
        disk.Fill();
        for (const char* name : {"waiting 1", "waiting 2"}) {
            list.Add(Named(0, name));
            ASSERT_EQ(doc.AppendLastRecord(), 21010);
        }
        const std::vector<CListDataItem> all = list.m_arrListData;
        // In the saveFails rows the disk stays full, so the save after Yes fails.
        if (c.outcome != saveFails)
            disk.Free();
        prompt.Clear();
        prompt.captions.clear();
        dialogs.asked.clear();
        prompt.Answer(c.nAnswer);

        bool bWent = false; // the list was emptied or replaced
        switch (c.entry) {
        case fileOpen:
            dialogs.answers = {second};
            doc.OnFileOpen();
            // The command went through only if the document's path is now the second file.
            bWent = doc.GetPathName() == second;
            // Asked for a file once: the command never comes back to ask again.
            EXPECT_EQ(dialogs.asked.size(), 1u);
            break;
        case openDocument:
            bWent = doc.OpenDocument(second);
            // Only a file that was tried and failed clears the open flag.
            EXPECT_TRUE(doc.IsOpenFlagSet());
            break;
        case importClear:
            // AskSaveAndClear returns whether the list was emptied.
            bWent = doc.AskSaveAndClear();
            break;
        }

        // The question names the file and the records that only the list holds.
        const std::vector<ShownMessage> shown = prompt.Shown();
        ASSERT_FALSE(shown.empty());
        // The first message is question 23000 with Yes, No and Cancel, captioned IDS_QUESTION,
        // naming the first file and counting 2 waiting records.
        EXPECT_EQ(shown[0].nTextId, 23000);
        EXPECT_EQ(shown[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(first))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral(": 2."))) << shown[0].text.toStdString();
        EXPECT_EQ(prompt.captions[0], (std::pair<int, QString>{23000, LoadText(IDS_QUESTION)}));

        // The list goes only after a save that worked, or after No.
        EXPECT_EQ(bWent, c.outcome == saved || c.outcome == discarded);
        if (c.outcome == saved) {
            EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23000});
            // Yes wrote both waiting records into the first file before the document moved on.
            EXPECT_EQ(ReadAll(first), FileBytes(all, 0));
        } else if (c.outcome == discarded) {
            EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23000});
            // No gives the waiting records up, and the first file stays as it was.
            EXPECT_EQ(ReadAll(first), before);
        } else {
            // Kept: the open document as it was, the records still waiting.
            EXPECT_EQ(prompt.ShownIds(), (c.outcome == saveFails ? std::vector<int>{23000, 23001} : std::vector<int>{23000}));
            // A failed save shows 23001 after the question. The first file, the path and the
            // waiting records all stay as before.
            EXPECT_EQ(ReadAll(first), before);
            EXPECT_EQ(doc.GetPathName().toStdString(), first.toStdString());
            ASSERT_EQ(list.m_arrListData.size(), all.size());
            EXPECT_EQ(list.m_arrListData.back().m_strName, QStringLiteral("waiting 2"));
            EXPECT_EQ(list.m_nUnwritten, 2);
            EXPECT_FALSE(QFile::exists(second));
            // No file whose name contains ".qzv." is left in the folder.
            EXPECT_EQ(FilesIn(m_dir.path()).filter(QStringLiteral(".qzv.")), QStringList());
        }
        if (bWent) {
            EXPECT_EQ(list.m_nUnwritten, 0);
        }
        if (c.entry == importClear && bWent) {
            EXPECT_EQ(list.m_arrListData.size(), 0u);
        }
        // Emptied and marked unmodified so that the next row's OpenWith asks no question.
        list.RemoveAll();
        list.m_bModified = 0;
    }
}

TEST_F(Document, KeptRecordsStayWhenFileOpenIsCancelledAfterwards)
{
    qputenv("HOME", m_dir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/.config").toUtf8());
    const QString first = Path("kept.qzv");
    OpenWith(first, {0});
    FaultyDisk disk;
    disk.Fill();
    doc.GetRecords()->Add(Named(0, "waiting"));
    ASSERT_EQ(doc.AppendLastRecord(), 21010);

    // Yes fails on the full disk: the command ends with the document as it was.
    prompt.Answer(IDYES);
    // Yes is answered and its save fails on the full disk, giving 23000 then 23001, and the dialog
    // was asked once.
    dialogs.answers = {Path("other.qzv")};
    doc.OnFileOpen();
    EXPECT_EQ(prompt.ShownIds(), (std::vector<int>{23000, 23001}));
    EXPECT_EQ(dialogs.asked.size(), 1u);

    // File/Open again, Cancel in its dialog (the default Noname.qzv), Cancel
    // in the question: still the same document and records, once asked.
    prompt.Clear();
    prompt.Answer(IDCANCEL);
    doc.OnFileOpen();
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{23000});
    EXPECT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(doc.GetPathName().toStdString(), first.toStdString());
    EXPECT_EQ(doc.GetRecords()->m_nUnwritten, 1);
    EXPECT_EQ(doc.GetRecords()->GetCount(), 2);

    // A list only edited keeps its question and its No.
    disk.Free();
    // With the disk free this append also writes the waiting record, and the removal below leaves
    // the list only edited.
    doc.GetRecords()->Add(Named(0, "written"));
    ASSERT_EQ(doc.AppendLastRecord(), 0);
    doc.GetRecords()->RemoveAt(0);
    prompt.Clear();
    prompt.Answer(IDNO);
    ASSERT_TRUE(doc.OpenDocument(Path("other.qzv")));
    // Now the question is 32910 with Yes and No, and No lets the open go on.
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{32910});
    EXPECT_EQ(prompt.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
}

// Runs something while a question is up, as a worker does that saves its
// record meanwhile.
class ActingPrompt : public RecordingPrompt {
public:
    // The action is moved out and cleared before it runs, so a message it shows itself is recorded
    // without running the action again. The message is then recorded as usual.
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        if (whileAsked) {
            auto act = std::move(whileAsked);
            whileAsked = nullptr;
            act();
        }
        return RecordingPrompt::Message(text, type, nTextId);
    }
    std::function<void()> whileAsked;
};

TEST_F(Document, ARecordRefusedWhileTheQuestionIsUpIsAskedAboutBeforeItGoes)
{
    enum Entry { fileOpen, openDocument, importClear };
    const struct {
        const char* name;
        Entry entry;
    } cases[] = {{"File/Open", fileOpen}, {"open", openDocument}, {"import", importClear}};
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActingPrompt acting;
        const QString first = Path(QString::fromLatin1("edited%1.qzv").arg(++nCase));
        // Two records written and one removed leave the list only edited, so the first question is
        // 32910.
        OpenWith(first, {0, 0});
        doc.GetRecords()->RemoveAt(0); // only edited: the question of the edits
        FaultyDisk disk;
        // During that question a record is added and refused by the full disk. A second question,
        // 23000 about one waiting record, therefore follows the No, and Cancel keeps everything.
        acting.whileAsked = [&] {
            disk.Fill();
            doc.GetRecords()->Add(Named(0, "late"));
            EXPECT_EQ(doc.AppendLastRecord(), 21010);
        };
        acting.Answer(IDNO);     // not the edits
        acting.Answer(IDCANCEL); // but the late record is kept
        switch (c.entry) {
        case fileOpen:
            dialogs.answers = {Path("elsewhere.qzv")};
            doc.OnFileOpen();
            break;
        case openDocument:
            EXPECT_FALSE(doc.OpenDocument(Path("elsewhere.qzv")));
            break;
        case importClear:
            EXPECT_FALSE(doc.AskSaveAndClear());
            break;
        }
        // Nothing is created, the path is still the first file, and the late record stays as the
        // second of two.
        EXPECT_FALSE(QFile::exists(Path("elsewhere.qzv")));
        EXPECT_EQ(acting.ShownIds(), (std::vector<int>{32910, 23000}));
        EXPECT_TRUE(acting.Shown()[1].text.contains(QStringLiteral(": 1.")));
        EXPECT_EQ(doc.GetPathName().toStdString(), first.toStdString());
        ASSERT_EQ(doc.GetRecords()->GetCount(), 2);
        EXPECT_EQ(doc.GetRecords()->GetAt(1)->m_strName, QStringLiteral("late"));
        // Emptied and marked unmodified so that the next row starts without a question.
        doc.GetRecords()->RemoveAll();
        doc.GetRecords()->m_bModified = 0;
    }
}

TEST_F(Document, AFailedSaveSaysWhyInBothLanguagesAndKeepsFileAndList)
{
    // Six faults, each in both languages, with Save and with Save As to the same path: 24 runs in
    // folders d1 to d24.
    enum Fault { full, openFails, syncFails, folderGone, readOnlyFile };
    const struct {
        const char* name;
        Fault fault;
        int nError;
        int nReason;
    } cases[] = {
        {"disk full", full, ENOSPC, 21011},
        {"read-only disk", openFails, EROFS, 21012},
        {"no permission", openFails, EACCES, 21013},
        {"disk error", syncFails, EIO, 21015},
        {"folder gone", folderGone, ENOENT, 21014},
        {"read-only file", readOnlyFile, EACCES, 21013},
    };
    int nCase = 0;
    for (const auto& c : cases) {
        for (bool bRussian : {false, true}) {
            for (bool bSaveAs : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.name << (bRussian ? ", Russian" : "") << (bSaveAs ? ", Save As" : ""));
                const QString folder = Path(QString::fromLatin1("d%1").arg(++nCase));
                ASSERT_TRUE(QDir().mkpath(folder));
                const QString path = folder + "/doc.qzv";
                OpenWith(path, {0, 4});
                ListViewItems& list = *doc.GetRecords();
                list.Add(Named(1, "edited"));
                // One record is appended and one removed, so the file lacks only the removal and
                // the save has something to write.
                ASSERT_EQ(doc.AppendLastRecord(), 0);
                list.RemoveAt(0);
                const QByteArray before = ReadAll(path);
                const std::vector<CListDataItem> records = list.m_arrListData;

                // Held in an optional so the fault can end with reset before the checks read the
                // file.
                std::optional<FaultyDisk> disk;
                disk.emplace();
                switch (c.fault) {
                case full: disk->Fill(); break;
                case openFails: disk->openError = c.nError; break;
                case syncFails: disk->syncError = c.nError; break;
                // The whole folder is removed, so the file to replace is gone too.
                case folderGone: ASSERT_TRUE(QDir(folder).removeRecursively()); break;
                case readOnlyFile:
                    // If access still reports the file as writable after this, the disk refuses
                    // with EACCES instead.
                    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
                    // The superuser writes read-only files: the disk refuses for it then.
                    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
                        disk->openError = EACCES;
                    break;
                }
                prompt.Clear();
                SetTextLanguageRussian(bRussian);
                if (bSaveAs) {
                    dialogs.answers = {path};
                    doc.OnFileSaveAs();
                } else {
                    EXPECT_FALSE(doc.Save());
                }
                // The language is set back and the fault ended before the message and the files
                // are checked.
                SetTextLanguageRussian(false);
                disk.reset();

                const std::vector<ShownMessage> shown = prompt.Shown();
                ASSERT_EQ(prompt.ShownIds(), std::vector<int>{23001});
                const QString& text = shown[0].text;
                EXPECT_EQ(shown[0].type, MB_OK | MB_ICONEXCLAMATION);
                // The message must open with the first line of IDS_SAVE_FAILED and contain its
                // fifth line, section 4, as well as the path and the reason.
                EXPECT_TRUE(text.startsWith(LoadText(IDS_SAVE_FAILED, bRussian).section('\n', 0, 0))) << text.toStdString();
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
                EXPECT_TRUE(text.contains(LoadText(c.nReason, bRussian))) << text.toStdString();
                EXPECT_TRUE(text.contains(LoadText(IDS_SAVE_FAILED, bRussian).section('\n', 4, 4))) << text.toStdString();

                // The file as it was, nothing left beside it, the list as it is.
                if (c.fault == folderGone) {
                    // With the folder gone there is no file to compare, and the folder is not
                    // created again.
                    EXPECT_FALSE(QFileInfo::exists(folder));
                } else {
                    EXPECT_EQ(ReadAll(path), before);
                    // Only doc.qzv remains in the folder; no temporary file stays.
                    EXPECT_EQ(FilesIn(folder), QStringList{"doc.qzv"});
                }
                EXPECT_EQ(doc.GetPathName().toStdString(), path.toStdString());
                ASSERT_EQ(list.m_arrListData.size(), records.size());
                for (size_t k = 0; k < records.size(); ++k)
                    EXPECT_EQ(ExpectedRecordBytes(list.m_arrListData[k]), ExpectedRecordBytes(records[k]));
                EXPECT_TRUE(list.IsModified());
                // Owner write is restored for the runs that made the file read-only.
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            }
        }
    }
}

TEST_F(Document, SaveReplacesTheFileAndKeepsItsPermissionsAndLinks)
{
    const QString path = Path("perm.qzv");
    OpenWith(path, {0});
    const QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    // link.qzv is a symbolic link to perm.qzv.
    ASSERT_TRUE(QFile::link(path, Path("link.qzv")));
    doc.GetRecords()->Add(Named(1, "more"));
    doc.GetRecords()->m_bModified = 1;

    // Saved through the link: the file it names gets the new contents.
    dialogs.answers = {Path("link.qzv")};
    // Saving through the link writes the new contents into perm.qzv, the link stays a link, and
    // the permission bits compared through the mask are those set before. Only the two names
    // remain in the folder.
    doc.OnFileSaveAs();
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_TRUE(QFileInfo(Path("link.qzv")).isSymLink());
    EXPECT_EQ(ReadAll(path), FileBytes(doc.GetRecords()->m_arrListData, 0));
    EXPECT_EQ(QFile::permissions(path) & QFile::Permissions(0x7077), perms);
    EXPECT_EQ(FilesIn(m_dir.path()), (QStringList{"link.qzv", "perm.qzv"}));
}

TEST_F(Document, CloseWritesTheCurrentRowOnlyWhenThereIsSomethingToWrite)
{
    // Never opened: the relative default name, nothing shown.
    CZorvDoc fresh;
    // Closing a document that was never opened shows nothing.
    fresh.OnCloseDocument();
    const QString path = Path("c.qzv");
    OpenWith(path, {});
    // Closing with an empty list shows nothing.
    doc.OnCloseDocument(); // an empty list
    OpenWith(path, {0, 0, 1});
    doc.GetRecords()->m_nCurrent = 2;
    // Current row 2 is written at byte 12 of the header.
    doc.OnCloseDocument();
    EXPECT_EQ(qFromLittleEndian<int32_t>(ReadAll(path).constData() + 12), 2);
    ASSERT_TRUE(QFile::rename(path, Path("moved.qzv")));
    // With the file renamed away, closing does not create it again.
    doc.OnCloseDocument(); // the file went away
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prompt.Shown().empty());
}

TEST_F(Document, OpenDialogComesBackUntilAFileOpensAndCancelOpensNoname)
{
    qputenv("HOME", m_dir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/.config").toUtf8());
    QString folder;
    // The default folder lies under the temporary HOME.
    CZorvDoc::GetDefaultFolder(folder);
    ASSERT_TRUE(folder.startsWith(m_dir.path()));

    // "ZORV" does not match the lowercase magic, so 33022 is shown and the dialog comes back.
    WriteAll(Path("foreign.qzv"), "ZORV");
    // The second answer, empty, is Cancel, which opens Noname.qzv in the default folder as a new
    // empty file.
    dialogs.answers = {Path("foreign.qzv"), QString()};
    doc.OnFileOpen();
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{33022});
    EXPECT_EQ(dialogs.asked.size(), 2u);
    // The dialog starts in the default folder.
    EXPECT_EQ(dialogs.asked[0].folder.toStdString(), folder.toStdString());
    EXPECT_EQ(doc.GetPathName().toStdString(), (folder + "/Noname.qzv").toStdString());
    EXPECT_TRUE(QFile::exists(folder + "/Noname.qzv"));
    EXPECT_EQ(ReadAll(folder + "/Noname.qzv").size(), 0);
    EXPECT_EQ(doc.GetRecords()->GetCount(), 0);
}

TEST_F(Document, CheckedRecordsAreAppendedToAnotherFile)
{
    OpenWith(Path("src.qzv"), {0, 2, 1, 4});
    ListViewItems& list = *doc.GetRecords();
    // Rows 0 and 2 are checked.
    list.GetAt(0)->m_bChecked = 1;
    list.GetAt(2)->m_bChecked = 1;

    // A new file gets a header, then each checked record in display order.
    const QString target = Path("checked.qzv");
    dialogs.answers = {target};
    doc.OnSaveCheckedRecords();
    // Copies with the check cleared, since the target's records are expected without it.
    CListDataItem first = *list.GetAt(0), third = *list.GetAt(2);
    first.m_bChecked = third.m_bChecked = 0;
    EXPECT_EQ(ReadAll(target), FileBytes({first, third}, 0));

    // An existing document file grows by the same records.
    dialogs.answers = {target};
    doc.OnSaveCheckedRecords();
    // Appending to the same file again adds the two records after the first two.
    EXPECT_EQ(ReadAll(target), FileBytes({first, third, first, third}, 0));
    EXPECT_TRUE(prompt.Shown().empty());

    // A file of another kind, also one too short for the magic or for the
    // whole header, is refused and left as it was.
    for (const QByteArray& foreign :
         {QByteArray("not a document file"), QByteArray("zo"), QByteArray("zorv\0\0\0\0", 8)}) {
        // "zo" is shorter than the magic, and "zorv" with four zero bytes is shorter than the
        // header. Each is refused with 32911 and left as it was.
        prompt.Clear();
        WriteAll(Path("other.txt"), foreign);
        dialogs.answers = {Path("other.txt")};
        doc.OnSaveCheckedRecords();
        EXPECT_EQ(prompt.ShownIds(), std::vector<int>{32911});
        EXPECT_EQ(ReadAll(Path("other.txt")), foreign);
    }

    // A target that cannot be written is not passed over in silence.
    prompt.Clear();
    // src.qzv is a file, so nothing can be created under it, and 33039 is shown.
    dialogs.answers = {Path("src.qzv/into.qzv")};
    doc.OnSaveCheckedRecords();
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{33039});

    // Nor is a full disk, and a new file it refused does not stay behind.
    prompt.Clear();
    FaultyDisk disk;
    disk.Fill();
    dialogs.answers = {Path("never.qzv")};
    doc.OnSaveCheckedRecords();
    // On the full disk 33039 is shown again, and never.qzv is not left behind.
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{33039});
    EXPECT_FALSE(QFile::exists(Path("never.qzv")));
}

// "%.3f" in the C locale, written before the test switches locales.
std::string C3(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

TEST_F(Document, ExportWritesCheckedRecordsInTheCLocale)
{
    OpenWith(Path("e.qzv"), {});
    CListDataItem m;
    m.m_nType = 0;
    m.m_strDate = "16.12.2026 09:15";
    m.m_strName = "Sample";
    m.m_strComment = "Проба";
    m.m_nFrequency = 4;
    m.SetDose(2.5f);
    m.SetUnit("mkM");
    m.SetInducer("ADP");
    // Six points of light and radius. With m_nCheckPoint at 3 the data lines start at point 2,
    // giving four lines for points 2 to 5.
    const double L[] = {900, 905, 910, 930, 960, 1000};
    const double M[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
    m.SetCurves(0, [&](int, int i) { return L[i]; }, 1000, 900, [&](int, int i) { return L[i]; }, 1000,
                900, [&](int, int i) { return M[i]; }, 3.5, 1.0, 6);
    m.m_nCheckPoint = 3; // data lines start at point 2
    // Check light 910 and water 1910 set the per-cent scale, and the check radius 2.0 sets the
    // relative radius.
    m.m_dCheckLightLevel = 910;
    m.m_dWaterLevel = 1910;
    m.m_dCheckMeanRadius = 2.0;
    m.m_bChecked = 1;
    CListDataItem raw;
    raw.m_nType = 4;
    raw.m_strDate = "d";
    raw.m_strName = "R";
    raw.m_nFrequency = 4;
    // Samples 7 and 65535: the raw record exports each sample's index and its value with three
    // decimals.
    const uint16_t samples[] = {7, 65535};
    raw.SetRawData(samples, 2);
    raw.m_bChecked = 1;
    // The same record unchecked, which must not appear in the export.
    CListDataItem unchecked = m;
    unchecked.m_bChecked = 0;
    doc.GetRecords()->Add(m);
    doc.GetRecords()->Add(unchecked);
    doc.GetRecords()->Add(raw);

    // The expected text is the date line, the name and comment line, the dose with unit and
    // inducer, the frequency and the column heads, each line ending in CR LF.
    std::string expected = "16.12.2026 09:15\r\nSample, \xCF\xF0\xEE\xE1\xE0\r\n2.50 mkM ADP\r\n"
                           "Frequency:4 Hz \r\nLight transmission, mean radius, \r\n";
    // Two low-pass biquads of the same design, each fed point 2 forty times so they start near its
    // value at the first exported point.
    CBiquad a, b;
    a.DesignLowPass(4.0, 0.12, 0);
    b.DesignLowPass(4.0, 0.12, 0);
    for (int k = 0; k < 40; ++k) {
        a.ProcessSample(L[2]);
        b.ProcessSample(M[2] * L[2]);
    }
    for (int i = 2; i < 6; ++i) {
        const double dLight = a.ProcessSample(L[i]);
        // The radius is the filtered light times radius, divided by the filtered light. At point 2
        // the light is about 910, so the first per-cent value is about (910 - 910) / 1000 * 100 =
        // 0 and the relative radius about 2.0 / 2.0 = 1.
        const double dRadius = b.ProcessSample(M[i] * L[i]) / dLight;
        expected += C3((dLight - 910) / (1910 - 910 + 0.00001) * 100) + ", " +
                    C3(dRadius / (2.0 + 0.00001)) + ",\r\n";
    }
    expected += "d\r\nR, \r\nFrequency:4 Hz \r\nLight transmission, mean radius, \r\n"
                "0,7.000,\r\n1,65535.000,\r\n";

    // A German locale for both Qt and C, both of which use a decimal comma, so a comma in the
    // output would fail the comparison. Both locales are restored right after the export.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString out = Path("export.txt");
    dialogs.answers = {out};
    doc.OnExportData();
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    (void)cLocale;

    EXPECT_EQ(ReadAll(out).toStdString(), expected);
    // The export dialog proposes the txt extension.
    EXPECT_EQ(dialogs.asked.back().defaultExt, "txt");
    EXPECT_TRUE(prompt.Shown().empty());

    // Nothing checked: an empty file.
    doc.GetRecords()->GetAt(0)->m_bChecked = 0;
    doc.GetRecords()->GetAt(2)->m_bChecked = 0;
    dialogs.answers = {out};
    doc.OnExportData();
    // With nothing checked the export still creates the file, but with no bytes.
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(ReadAll(out).size(), 0);
}

} // namespace
