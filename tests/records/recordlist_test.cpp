/*
 * Tests ListViewItems as a document. Serialize stores the magic "zorv", three i32 (0, the record
 * count and m_nCurrent), then every record in file order, and loading appends the records it reads
 * to those already in the list. Records of types 0, 1 and 4 are shown: m_map holds their indexes
 * into m_arrListData, and GetCount, GetAt, GetItemCurves and RemoveAt work on those shown rows.
 * Types 2 and 3 are kept and stored but hidden. A wrong magic shows a prompt and reads nothing; a
 * damaged file keeps the whole records before the damage. The static slope helpers are checked
 * against a pointwise scan.
 */
#include "records/archive.h"
#include "records/listviewitems.h"
#include "res/texts.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::ExpectedRecordBytes;
using zorv::test::MakeRecord;

namespace {

// Stores the list into a byte array; a result other than ok fails the calling test.
QByteArray Store(ListViewItems& list)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    EXPECT_EQ(list.Serialize(ar), ListSerializeResult::ok);
    return out;
}

// Loads through an archive made over the bytes and returns Serialize's result unchecked, so tests
// can expect failures.
ListSerializeResult Load(ListViewItems& list, const QByteArray& bytes)
{
    CArchive ar(bytes);
    return list.Serialize(ar);
}

// Types in file order: shown 0, hidden 2, shown 1, hidden 3, shown 4.
ListViewItems MixedList()
{
    ListViewItems list;
    for (int nType : {0, 2, 1, 3, 4})
        list.Add(MakeRecord(nType, 3, nType == 4 ? 2 : 0));
    // m_nCurrent is stored in the header and restored on load.
    list.m_nCurrent = 2;
    return list;
}

QByteArray ListBytes(const ListViewItems& list)
{
    QByteArray all;
    for (const CListDataItem& r : list.m_arrListData)
        all += ExpectedRecordBytes(r);
    return all;
}

} // namespace

TEST(RecordList, HeaderAndRecordsInFileOrder)
{
    ListViewItems empty;
    // An empty list still gets the magic and three zero fields.
    EXPECT_EQ(Store(empty), Bytes().raw("zorv").i32(0).i32(0).i32(0).data());

    ListViewItems list = MixedList();
    QByteArray expected = Bytes().raw("zorv").i32(0).i32(5).i32(2);
    for (const CListDataItem& r : list.m_arrListData)
        expected += ExpectedRecordBytes(r);
    const QByteArray bytes = Store(list);
    EXPECT_EQ(bytes, expected);

    // Loaded and stored again: the same bytes.
    ListViewItems back;
    ASSERT_EQ(Load(back, bytes), ListSerializeResult::ok);
    EXPECT_EQ(back.m_nCurrent, 2);
    // Of the five records, only the three shown ones are counted.
    EXPECT_EQ(back.GetCount(), 3);
    EXPECT_EQ(Store(back), bytes);
}

TEST(RecordList, DisplayMapShowsTypes014Only)
{
    ListViewItems list = MixedList();
    EXPECT_EQ(list.GetCount(), 3);
    // The shown types sit at records 0, 2 and 4 of m_arrListData.
    EXPECT_EQ(list.m_map, (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(list.GetAt(1)->m_nType, 1);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    double* c[3] = {};
    double mx[3] = {}, mn[3] = {};
    int n = -1;
    // A failing call leaves the outputs as they were, so n keeps -1.
    EXPECT_FALSE(list.GetItemCurves(3, c[0], mx[0], mn[0], c[1], mx[1], mn[1], c[2], mx[2], mn[2], n));
    EXPECT_EQ(n, -1);
    ASSERT_TRUE(list.GetItemCurves(2, c[0], mx[0], mn[0], c[1], mx[1], mn[1], c[2], mx[2], mn[2], n));
    const CListDataItem* r4 = list.GetAt(2);
    // The curves come back as the record's own pointers, not copies.
    EXPECT_EQ(c[1], r4->m_pLightLevel);
    EXPECT_EQ(mn[2], r4->m_dMinMeanRadius);
    EXPECT_EQ(n, 3);

    // Removing shown row 0 moves the later rows up; hidden records keep their order.
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.m_bModified);
    ASSERT_TRUE(list.RemoveAt(0));
    EXPECT_TRUE(list.m_bModified);
    // After file record 0 is removed, the others move down one, so the shown records at 2 and 4
    // become 1 and 3.
    EXPECT_EQ(list.m_map, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(list.GetAt(0)->m_nType, 1);
    EXPECT_EQ(list.m_arrListData[0].m_nType, 2);
    EXPECT_EQ(list.m_arrListData[2].m_nType, 3);

    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.m_arrListData.empty());
    EXPECT_TRUE(list.m_bModified);
    // RemoveAll leaves m_nCurrent at 2.
    EXPECT_EQ(list.m_nCurrent, 2);
}

TEST(RecordList, AddsACopyOfItsOwnRecord)
{
    // The list may grow while it copies one of its own records.
    ListViewItems list;
    list.Add(MakeRecord(0, 2));
    // The array may reallocate during these adds; each new record must still equal record 0.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(list.Add(*list.GetAt(i)));
    ASSERT_EQ(list.GetCount(), 41);
    for (int i = 0; i <= 40; ++i) {
        EXPECT_EQ(list.m_map[i], i);
        EXPECT_EQ(ExpectedRecordBytes(*list.GetAt(i)), ExpectedRecordBytes(list.m_arrListData[0]));
    }
}

TEST(RecordList, FileOfHiddenResultsOnly)
{
    ListViewItems list;
    list.Add(MakeRecord(2, 0));
    list.Add(MakeRecord(3, 4));
    const QByteArray bytes = Store(list);
    ListViewItems back;
    ASSERT_EQ(Load(back, bytes), ListSerializeResult::ok);
    // Both hidden records are read and stored again, though none is shown.
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(back.m_arrListData.size(), 2u);
    EXPECT_EQ(Store(back), bytes);
}

TEST(RecordList, WrongMagicShowsTheMessageAndReadsNothing)
{
    zorv::test::RecordingPrompt prompt;
    ListViewItems good = MixedList();
    const QByteArray bytes = Store(good);
    // The last two are whole files shorter than the magic.
    for (QByteArray magic : {QByteArray("Zorv"), QByteArray("zorV"), QByteArray("\0orv", 4), QByteArray("zorw"),
                             QByteArray("zor"), QByteArray("\0", 1)}) {
        prompt.Clear();
        ListViewItems list;
        list.Add(MakeRecord(0, 1));
        QByteArray bad = bytes;
        // A magic shorter than four bytes stands as the whole file; the others replace the first
        // four bytes of a good file.
        if (magic.size() < 4)
            bad = magic;
        else
            bad.replace(0, 4, magic);
        EXPECT_EQ(Load(list, bad), ListSerializeResult::wrongMagic);
        // Exactly one prompt is shown, of the OK type.
        ASSERT_EQ(prompt.ShownIds(), std::vector<int>{33022});
        EXPECT_EQ(prompt.Shown()[0].type & 0xF, MB_OK);
        // The list keeps its one earlier record and m_nCurrent 0, so nothing from the file was
        // read.
        EXPECT_EQ(list.m_arrListData.size(), 1u);
        EXPECT_EQ(list.m_nCurrent, 0);
    }
    EXPECT_EQ(LoadText(IDS_INVALID_FILE_FORMAT, false), QStringLiteral("Invalid file format. \n Try to import this file."));
}

// The walker that appends use to find the end of the counted records.
ListSerializeResult FindEnd(const QByteArray& bytes, qint64& nEnd)
{
    CArchive ar(bytes);
    int32_t nCount = 0;
    nEnd = -1;
    return ListViewItems::FindCountedEnd(ar, nCount, nEnd);
}

TEST(RecordList, DamagedFileKeepsTheWholeRecordsReadBeforeTheDamage)
{
    zorv::test::RecordingPrompt prompt;
    ListViewItems src = MixedList();
    const QByteArray bytes = Store(src);
    // The end offset of each record, counted from the header on.
    std::vector<qsizetype> ends; // just behind each record
    qsizetype at = DOC_HEADER_SIZE;
    for (const CListDataItem& r : src.m_arrListData)
        ends.push_back(at += ExpectedRecordBytes(r).size());
    ASSERT_EQ(ends.back(), bytes.size());

    // Every cut length from 4 up fails. The list keeps its earlier record, gains each record lying
    // wholly inside the cut, and takes m_nCurrent only once the header is whole.
    for (int len = 4; len < bytes.size(); ++len) {
        ListViewItems list;
        list.Add(MakeRecord(1, 2));
        ASSERT_EQ(Load(list, bytes.left(len)), ListSerializeResult::readError) << len;
        ListViewItems expected;
        expected.Add(MakeRecord(1, 2));
        for (size_t k = 0; k < ends.size() && ends[k] <= len; ++k)
            expected.Add(src.m_arrListData[k]);
        ASSERT_EQ(ListBytes(list), ListBytes(expected)) << len;
        ASSERT_EQ(list.m_map, expected.m_map) << len;
        ASSERT_EQ(list.m_nCurrent, len >= DOC_HEADER_SIZE ? 2 : 0) << len;
        qint64 nEnd;
        // The walker reports the same cut as a read error.
        ASSERT_EQ(FindEnd(bytes.left(len), nEnd), ListSerializeResult::readError) << len;
    }
    // No bytes at all: an empty document, nothing read.
    ListViewItems list;
    // Zero bytes load as an empty document without error.
    EXPECT_EQ(Load(list, QByteArray()), ListSerializeResult::ok);
    EXPECT_TRUE(list.m_arrListData.empty());
    // Record counts the bytes do not hold: what is there is read, never
    // more is allocated than the file holds.
    for (int32_t nCount : {-1, 6, 0x7FFFFFFF}) {
        QByteArray bad = bytes;
        bad.replace(8, 4, Bytes().i32(nCount).data());
        ListViewItems damaged;
        EXPECT_EQ(Load(damaged, bad), ListSerializeResult::readError) << nCount;
        EXPECT_EQ(damaged.m_arrListData.size(), nCount < 0 ? 0u : 5u) << nCount;
    }
    // Bytes behind the counted records, as an interrupted append leaves
    // them, are not looked at; the walker ends where the records do.
    for (const QByteArray& tail : {QByteArray(), QByteArray("torn"), bytes.mid(DOC_HEADER_SIZE, 700)}) {
        ListViewItems whole;
        ASSERT_EQ(Load(whole, bytes + tail), ListSerializeResult::ok);
        EXPECT_EQ(ListBytes(whole), ListBytes(src));
        qint64 nEnd;
        ASSERT_EQ(FindEnd(bytes + tail, nEnd), ListSerializeResult::ok);
        // The walker's end is the end of the counted records, not of the file.
        EXPECT_EQ(nEnd, bytes.size());
    }
    qint64 nEnd;
    EXPECT_EQ(FindEnd("Zorv", nEnd), ListSerializeResult::wrongMagic);
    // The walker returns wrongMagic without showing the prompt that Serialize shows.
    EXPECT_TRUE(prompt.Shown().empty()); // the walker shows nothing
}

TEST(RecordList, FileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.qzv"));
    ListViewItems src;
    // Records of 3000 or more points, the middle one of type 4 with 10000 raw samples, written and
    // read through a file rather than memory.
    for (int i = 0; i < 3; ++i)
        src.Add(MakeRecord(i == 1 ? 4 : 0, 3000 + i, i == 1 ? 10000 : 0));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CArchive ar(&f, CArchive::store);
        ASSERT_EQ(src.Serialize(ar), ListSerializeResult::ok);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ListViewItems back;
    CArchive ar(&f, CArchive::load);
    ASSERT_EQ(back.Serialize(ar), ListSerializeResult::ok);
    EXPECT_EQ(ListBytes(back), ListBytes(src));
}

TEST(RecordList, SlopeHelpers)
{
    const double rising[] = {0, 1, 2, 3, 4};
    struct Case {
        int i, n;
        double expected;
    };
    // On a straight line of slope 1, index 2 with half-width 1 or 2 gives 1. The other cases give
    // 0, and half-width 0 gives NaN.
    for (Case c : {Case{2, 2, 1.0}, Case{2, 1, 1.0}, Case{1, 1, 0.0}, Case{3, 1, 0.0},
                   Case{0, 0, 0.0}, Case{2, 3, 0.0}}) {
        EXPECT_EQ(ListViewItems::Slope(rising, 5, c.i, c.n), c.expected) << c.i << "," << c.n;
    }
    EXPECT_TRUE(std::isnan(ListViewItems::Slope(rising, 5, 2, 0)));

    double dMax = -1;
    int nIndex = -1;
    ListViewItems::MaxSlope(rising, 5, 2, dMax, &nIndex);
    // MaxSlope scales the slope by 60: slope 1 gives 60, found at index 2.
    EXPECT_EQ(dMax, 60.0);
    EXPECT_EQ(nIndex, 2);
    const double falling[] = {5, 4, 3, 2, 1, 0};
    ListViewItems::MaxSlope(falling, 6, 1, dMax, &nIndex);
    // With no positive slope, the maximum stays 0 and the index 0.
    EXPECT_EQ(dMax, 0.0);
    EXPECT_EQ(nIndex, 0);
    // A half-width of 0 makes every slope NaN; since NaN is never greater, the maximum stays 0.
    ListViewItems::MaxSlope(rising, 5, 0, dMax, nullptr); // no a number never wins
    EXPECT_EQ(dMax, 0.0);

    // A wide window: the divisor 42,682,668,000 needs more than 32 bits.
    const int n = 4000;
    std::vector<double> line(2 * n + 1);
    // A line of slope 0.5 over 8001 points, measured with the window spanning the whole line.
    for (size_t k = 0; k < line.size(); ++k)
        line[k] = 0.5 * k;
    EXPECT_DOUBLE_EQ(ListViewItems::Slope(line.data(), int(line.size()), n, n), 0.5);

    const double v[] = {3, 5, 5, 1, 1};
    double mx = 0, mn = 0;
    int imx = -1, imn = -1;
    // Ties keep the first index: the maximum 5 at index 1 rather than 2, and the minimum 1 at
    // index 3 rather than 4.
    ListViewItems::MinMax(v, 5, mx, imx, mn, imn);
    EXPECT_EQ(mx, 5);
    EXPECT_EQ(imx, 1);
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(imn, 3);
}

// The maximum slope of long curves with wide windows, found by sliding the
// window's sums, is the one the slope at every point gives.
TEST(RecordListTest, MaxSlopeOfWideWindowsIsThePointwiseOne)
{
    struct Case {
        int nPoints;
        int nHalf;
        double dInfinityAt; // a fraction of the curve, or none when below 0
    };
    // Half-widths run from 16 to 2400, one of them (1490 of 3000) nearly half the curve, and one
    // curve has an infinite sample halfway along.
    const Case cases[] = {{20000, 16, -1}, {60000, 400, -1}, {60000, 2400, -1}, {3000, 1490, -1},
                          {40000, 200, 0.5}, {700, 100, -1}};
    uint32_t seed = 12345;
    auto noise = [&seed] {
        // A linear congruential generator with a fixed seed, so every run sees the same noise,
        // from -0.5 up to 0.5.
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nPoints << " points, half-width " << c.nHalf);
        std::vector<double> v(size_t(c.nPoints));
        for (int i = 0; i < c.nPoints; ++i) {
            // A slow aggregation with a steep part two thirds in, and noise.
            const double t = double(i) / c.nPoints;
            v[size_t(i)] = 30000 + 15000 * std::tanh((t - 0.66) * 12) + 900 * noise();
        }
        if (c.dInfinityAt >= 0)
            v[size_t(c.dInfinityAt * c.nPoints)] = HUGE_VAL;
        double dExpected = 0;
        int nExpected = 0;
        for (int i = 0; i < c.nPoints; ++i) {
            const double s = ListViewItems::Slope(v.data(), c.nPoints, i, c.nHalf);
            // The strict comparison keeps the first of equal maxima, which MaxSlope's index must
            // match.
            if (s > dExpected) {
                dExpected = s;
                nExpected = i;
            }
        }
        double dMax = -1;
        int nIndex = -1;
        ListViewItems::MaxSlope(v.data(), c.nPoints, c.nHalf, dMax, &nIndex);
        // An infinite maximum is compared exactly, because the relative tolerance below would
        // itself be infinite.
        if (std::isinf(dExpected))
            EXPECT_EQ(dMax, dExpected * 60);
        else
            EXPECT_NEAR(dMax, dExpected * 60, std::fabs(dExpected) * 60 * 1e-9);
        EXPECT_EQ(nIndex, nExpected);
    }
}
