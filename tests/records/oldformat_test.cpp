/*
 * Checks the old record format. IsOldFormatFile decides whether a file is in that format,
 * COldRecordFile::BuildIndex walks the records laid end to end and keeps each one's offset, and
 * ReadRecord decodes one indexed record into a COldRecord. Damage shows in two ways: a length that
 * cannot be a record ends the index, while fields that run past a record's own length make
 * ReadRecord fail and leave the record's pointers null. Files are built from OldRecordBytes and
 * written through the fixture class.
 */
#include "records/oldformat.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::OldRecordBytes;

namespace {

class OldFormat : public ::testing::Test {
protected:
    // Each call writes to a new numbered file in the temporary directory, so files written earlier
    // in the same test stay intact.
    QString Write(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::number(++m_nFiles) + QStringLiteral(".dat"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
    int m_nFiles = 0;
};

} // namespace

TEST_F(OldFormat, RecognisesIndexesAndReadsARecord)
{
    const QByteArray one = OldRecordBytes({{}, "Name", {}, {1, 2, 3}, {4, 5, 6}});
    // 46 bytes is the encoded size of this record: name "Name", no block or comment, and three
    // points per curve.
    ASSERT_EQ(one.size(), 46);
    const QString path = Write(one);
    EXPECT_TRUE(IsOldFormatFile(path));

    COldRecordFile file;
    ASSERT_TRUE(file.BuildIndex(path));
    ASSERT_EQ(file.GetCount(), 1);
    // An index past the last record gives -1 rather than an offset.
    EXPECT_EQ(file.GetOffset(0), 0);
    EXPECT_EQ(file.GetOffset(1), -1);
    COldRecord r;
    ASSERT_TRUE(file.ReadRecord(0, r));
    // The time fields and the channel come from the fixture's defaults; the block is empty, so
    // pBlock stays null.
    EXPECT_EQ(r.second, 5);
    EXPECT_EQ(r.minute, 4);
    EXPECT_EQ(r.hour, 3);
    EXPECT_EQ(r.day, 16);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.year, 1999);
    EXPECT_EQ(r.pBlock, nullptr);
    EXPECT_STREQ(r.pName, "Name");
    EXPECT_STREQ(r.pComment, "");
    EXPECT_EQ(r.nUnused, 0xAA);
    EXPECT_EQ(r.nChannel, 2);
    ASSERT_EQ(r.nPoints, 3);
    EXPECT_EQ(r.pCurve1[2], 3.0f);
    EXPECT_EQ(r.pCurve2[0], 4.0f);
    // Indexes outside 0 to count-1 fail, and the failed read leaves pName null rather than keeping
    // the earlier record's name.
    EXPECT_FALSE(file.ReadRecord(1, r));
    EXPECT_FALSE(file.ReadRecord(-1, r));
    EXPECT_EQ(r.pName, nullptr);
}

TEST_F(OldFormat, Recognition)
{
    // An empty file counts as the old format and indexes to no records, as the end of this test
    // shows.
    EXPECT_TRUE(IsOldFormatFile(Write({})));
    EXPECT_FALSE(IsOldFormatFile(m_dir.filePath(QStringLiteral("missing"))));
    // The last fixture field, 1 or -1, puts the record's stored length out of step with its bytes,
    // and recognition rejects that.
    EXPECT_FALSE(IsOldFormatFile(Write(OldRecordBytes({{}, "N", "C", {1}, {2}, 1}))));
    EXPECT_FALSE(IsOldFormatFile(Write(OldRecordBytes({{}, "N", "C", {1}, {2}, -1}))));
    EXPECT_FALSE(IsOldFormatFile(Write("zorv\0\0\0\0")));
    EXPECT_FALSE(IsOldFormatFile(Write(QByteArray("\x05", 1))));
    COldRecordFile file;
    ASSERT_TRUE(file.BuildIndex(Write({})));
    EXPECT_EQ(file.GetCount(), 0);
}

TEST_F(OldFormat, SeveralRecordsAndADamagedLastOne)
{
    const QByteArray a = OldRecordBytes({"\1\2\3\4\5", "", "comment", {7}, {8}});
    const QByteArray b = OldRecordBytes({{}, "second", "", {1, 2}, {3, 4}});
    // The third record is cut to 20 bytes. BuildIndex still counts it and recognition still
    // accepts the file, but reading that record fails.
    QByteArray bytes = a + b + b.left(20);
    const QString path = Write(bytes);
    EXPECT_TRUE(IsOldFormatFile(path));
    COldRecordFile file;
    ASSERT_TRUE(file.BuildIndex(path));
    ASSERT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.GetOffset(1), a.size());
    EXPECT_EQ(file.GetOffset(2), a.size() + b.size());
    COldRecord r;
    ASSERT_TRUE(file.ReadRecord(0, r));
    ASSERT_EQ(r.nBlockLength, 5);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(r.pBlock), 5), QByteArray("\1\2\3\4\5"));
    EXPECT_STREQ(r.pName, "");
    EXPECT_STREQ(r.pComment, "comment");
    EXPECT_EQ(r.pCurve2[0], 8.0f);
    ASSERT_TRUE(file.ReadRecord(1, r));
    EXPECT_STREQ(r.pName, "second");
    EXPECT_EQ(r.pCurve2[1], 4.0f);
    EXPECT_FALSE(file.ReadRecord(2, r)); // runs past the end
    EXPECT_EQ(r.pCurve1, nullptr);
}

TEST_F(OldFormat, IndexIsNotLimitedToAHundredThousandRecords)
{
    const QByteArray one = OldRecordBytes({{}, {}, {}, {}, {}});
    QByteArray bytes;
    // One record more than a hundred thousand.
    const int n = 100001;
    bytes.reserve(one.size() * n);
    for (int i = 0; i < n; ++i)
        bytes += one;
    COldRecordFile file;
    ASSERT_TRUE(file.BuildIndex(Write(bytes)));
    ASSERT_EQ(file.GetCount(), n);
    COldRecord r;
    EXPECT_TRUE(file.ReadRecord(n - 1, r));
}

TEST_F(OldFormat, DamagedLengthsEndTheIndexOrRefuseTheRecord)
{
    const QByteArray one = OldRecordBytes({{}, "Name", {}, {1, 2}, {3, 4}});
    // Behind a record, a run of zero bytes (each would be a record of length
    // 0) or a length too short for the fixed fields ends the index.
    for (const QByteArray& tail : {QByteArray(1 << 20, '\0'), Bytes().u16(15).zeros(15).raw(one).data()}) {
        COldRecordFile file;
        ASSERT_TRUE(file.BuildIndex(Write(one + tail)));
        EXPECT_EQ(file.GetCount(), 1);
        COldRecord r;
        EXPECT_TRUE(file.ReadRecord(0, r));
    }
    // Fields that run past the record's own length, though the file goes on.
    for (int nDelta : {-1, -8}) {
        COldRecordFile file;
        ASSERT_TRUE(file.BuildIndex(Write(OldRecordBytes({{}, "Name", {}, {1, 2}, {3, 4}, nDelta}) + one)));
        ASSERT_GE(file.GetCount(), 1);
        COldRecord r;
        EXPECT_FALSE(file.ReadRecord(0, r)) << nDelta;
        EXPECT_EQ(r.pName, nullptr);
    }
}
