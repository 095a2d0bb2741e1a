/*
 * Tests CListDataItem, one record of a list document. Serialize must store exactly the bytes that
 * ExpectedRecordBytes builds, whatever block size the archive writes in, and must load them back
 * byte for byte. Loading leaves m_bChecked and the colour index as the target had them. A load
 * that meets an impossible count fails and leaves the target unchanged. Copies get their own
 * buffers, SetCurves fills the three curves by calling the getters point by point, and the inducer
 * and unit of the params block are cut to their fixed fields.
 */
#include "records/archive.h"
#include "records/listdataitem.h"
#include "tests/records/writelog.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::ExpectedRecordBytes;
using zorv::test::MakeRecord;
using zorv::test::WriteLog;

namespace {

// Serializes one record into a byte array through an archive in store mode; a failing Serialize
// fails the calling test.
QByteArray Store(CListDataItem& r)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    EXPECT_TRUE(r.Serialize(ar));
    return out;
}

// Besides the record bytes, the three row fields are compared separately.
void ExpectSameRecord(const CListDataItem& a, const CListDataItem& b)
{
    EXPECT_EQ(ExpectedRecordBytes(a), ExpectedRecordBytes(b));
    EXPECT_EQ(a.m_bChecked, b.m_bChecked);
    EXPECT_EQ(a.m_nImage, b.m_nImage);
    EXPECT_EQ(a.m_nColorIndex, b.m_nColorIndex);
}

} // namespace

TEST(Record, ExactBytesForEveryType)
{
    struct Case {
        int nType, nPoints, nRaw;
    };
    // Each case gives type, points and raw samples: every type from 0 to 4, records with zero
    // points, and type 4 both with 5 raw samples and with none.
    for (Case c : {Case{0, 3, 0}, Case{1, 2, 0}, Case{2, 0, 0}, Case{3, 1, 0}, Case{4, 2, 5}, Case{4, 0, 0}}) {
        CListDataItem r = MakeRecord(c.nType, c.nPoints, c.nRaw);
        const QByteArray bytes = Store(r);
        EXPECT_EQ(bytes, ExpectedRecordBytes(r)) << c.nType;
    }
}

TEST(Record, StoredThroughADeviceInBlocksOfAnySize)
{
    // Records larger than the blocks, with a name in the long length form, raw
    // samples, and one without its light level, which is written as zeros.
    std::vector<CListDataItem> records;
    records.push_back(MakeRecord(4, 300, 70));
    // A 300-character name is long enough for the long length form of the string.
    records.back().m_strName = QString(300, QChar(0x0416));
    records.push_back(MakeRecord(0, 1000));
    records.push_back(MakeRecord(2, 0));
    records.push_back(MakeRecord(1, 5));
    QByteArray expected;
    for (const CListDataItem& r : records)
        expected += ExpectedRecordBytes(r);
    // The last record loses its light level and must store it as zeros. Its expected bytes are
    // therefore swapped for those of a copy whose light level is all zeros.
    CListDataItem& gap = records.back();
    CListDataItem zeros = gap;
    std::fill(zeros.m_pLightLevel, zeros.m_pLightLevel + zeros.m_nPoints, 0.0);
    expected.chop(ExpectedRecordBytes(gap).size());
    expected += ExpectedRecordBytes(zeros);
    delete[] gap.m_pLightLevel;
    gap.m_pLightLevel = nullptr;

    // Block sizes run from 1 byte to 1 MiB and include the neighbours 23, 24 and 25; the stored
    // bytes must not depend on where the blocks split.
    for (int nBuf : {1, 2, 23, 24, 25, 1023, 4096, 1 << 20}) {
        WriteLog dev;
        {
            // The archive lives only inside this block, so it is closed before the device's bytes
            // are compared.
            CArchive ar(&dev, CArchive::store, nBuf);
            for (CListDataItem& r : records)
                EXPECT_TRUE(r.Serialize(ar)) << nBuf;
        }
        EXPECT_EQ(dev.bytes, expected) << nBuf;
    }
    QByteArray memory;
    {
        CArchive ar(&memory, CArchive::store);
        for (CListDataItem& r : records)
            EXPECT_TRUE(r.Serialize(ar));
    }
    EXPECT_EQ(memory, expected);
}

TEST(Record, LayoutOfTheFixedFields)
{
    // Independent of the helper above: a hand-laid record of 1 point.
    CListDataItem r;
    r.m_nType = 0;
    r.m_strName = QStringLiteral("N");
    r.m_nFrequency = 4;
    // The six time fields are written in the order last, fifth, fourth, first, second, third: a
    // u32 for the last and a byte for each of the others, as the expected bytes show.
    r.m_timeRecord = {11, 12, 13, 14, 5, 2026};
    // SetCurves below sets the point count to 1 from its last argument.
    r.m_nPoints = 0;
    r.m_nCheckPoint = 9;
    r.SetCurves(
        1, [](int, int) { return 1.0; }, 1, 1, [](int, int) { return 2.0; }, 2, 2,
        [](int, int) { return 3.0; }, 3, 3, 1);
    // The layout, in order: type; name as 0xFF, 0xFFFE, a length byte and UTF-16 units; an empty
    // string; frequency 4; 1024 zero bytes; two empty strings; the time fields; zeros; the max/min
    // pairs given to SetCurves; the point count 1; three zero doubles; a zero; m_nCheckPoint 9;
    // then the one point of each curve.
    const QByteArray expected = Bytes()
        .i32(0).u8(0xFF).u16(0xFFFE).u8(1).u16('N').u8(0xFF).u16(0xFFFE).u8(0)
        .i32(4).zeros(1024)
        .u8(0xFF).u16(0xFFFE).u8(0).u8(0xFF).u16(0xFFFE).u8(0)
        .u32(2026).u8(5).u8(14).u8(11).u8(12).u8(13)
        .u32(0).zeros(5)
        .i32(0).i32(0).i32(0)
        .f64(1).f64(1).f64(2).f64(2).f64(3).f64(3)
        .i32(1).f64(0).f64(0).f64(0).i32(0).i32(9)
        .f64(1).f64(2).f64(3);
    EXPECT_EQ(Store(r), expected);
}

TEST(Record, RoundTripOfEveryTypeKeepsRowFields)
{
    for (int nType = 0; nType <= 4; ++nType) {
        CListDataItem src = MakeRecord(nType, 17, nType == 4 ? 9 : 0);
        const QByteArray bytes = Store(src);
        CListDataItem back;
        // The row fields are preset on the target to show that loading leaves them alone.
        back.m_bChecked = 1;
        back.m_nColorIndex = 7;
        CArchive ar(bytes);
        ASSERT_TRUE(back.Serialize(ar)) << nType;
        // The load consumes exactly the stored record, no more and no less.
        EXPECT_EQ(ar.BytesRemaining(), 0);
        EXPECT_EQ(back.m_bChecked, 1);
        EXPECT_EQ(back.m_nColorIndex, 7);
        EXPECT_EQ(ExpectedRecordBytes(back), bytes);
        EXPECT_EQ(back.m_nRawCount, nType == 4 ? 9 : 0);
    }
    // A fresh target has the row fields 0 after loading.
    CListDataItem src = MakeRecord(0, 0);
    src.m_bChecked = 1;
    src.SetColorIndex(3);
    CListDataItem back;
    CArchive ar(Store(src));
    ASSERT_TRUE(back.Serialize(ar));
    // A fresh target keeps its zero row fields even though the source had them set, and with no
    // points the curve pointer stays null.
    EXPECT_EQ(back.m_bChecked, 0);
    EXPECT_EQ(back.GetColorIndex(), 0);
    EXPECT_EQ(back.m_pMeanLevel, nullptr);
}

TEST(Record, DamagedCountsAreReadErrorsAndLeaveTheRecord)
{
    CListDataItem good = MakeRecord(4, 2, 3);
    const QByteArray bytes = Store(good);
    // This is the offset of the point count. It steps back from the end over the 10 bytes from the
    // raw count on, the 48 bytes of two points in three curves, two i32 fields and three doubles,
    // then the 4 bytes of the count itself.
    const int nPointsAt = ExpectedRecordBytes(good).size() - 2 * 24 - 4 - 6 - 4 - 4 - 24 - 4;
    const int nRawAt = bytes.size() - 6 - 4;
    struct Case {
        int at;
        int32_t value;
    };
    // Point counts that are negative, one more than stored, and far beyond the data; raw counts
    // that are negative, one more than the 3 stored, and huge.
    for (Case c : {Case{nPointsAt, -1}, Case{nPointsAt, 3}, Case{nPointsAt, 0x7FFFFFFF},
                   Case{nRawAt, -5}, Case{nRawAt, 4}, Case{nRawAt, 0x40000000}}) {
        QByteArray bad = bytes;
        for (int k = 0; k < 4; ++k)
            bad[c.at + k] = char((uint32_t(c.value) >> (8 * k)) & 0xFF);
        CListDataItem target = MakeRecord(1, 4);
        const QByteArray before = ExpectedRecordBytes(target);
        CArchive ar(bad);
        EXPECT_FALSE(target.Serialize(ar)) << c.at << " " << c.value;
        EXPECT_TRUE(ar.HasError());
        // A failed load leaves the target's bytes exactly as before, so a half-read record never
        // replaces it.
        EXPECT_EQ(ExpectedRecordBytes(target), before);
    }
}

TEST(Record, CopiesAreDeep)
{
    auto src = std::make_unique<CListDataItem>(MakeRecord(4, 5, 6));
    src->m_bChecked = 1;
    src->SetColorIndex(2);
    CListDataItem copy(*src);
    CListDataItem assigned = MakeRecord(0, 1);
    assigned = *src;
    const QByteArray expected = ExpectedRecordBytes(*src);
    // Copy construction gives the copy its own raw data and params buffers.
    EXPECT_NE(copy.m_pDeviceRawData, src->m_pDeviceRawData);
    EXPECT_NE(copy.m_pParams, src->m_pParams);
    // Destroying the source after copying shows the copies need none of its buffers.
    src.reset();
    ExpectSameRecord(copy, assigned);
    EXPECT_EQ(ExpectedRecordBytes(copy), expected);
    EXPECT_EQ(copy.GetColorIndex(), 2);
    EXPECT_EQ(copy.m_bChecked, 1);

    // Self-assignment keeps the record's own data.
    CListDataItem& self = copy;
    copy = self;
    EXPECT_EQ(ExpectedRecordBytes(copy), expected);

    // A record of another type carries no raw samples into its copy.
    CListDataItem other = MakeRecord(0, 2);
    other.SetRawData(copy.m_pDeviceRawData, copy.m_nRawCount);
    CListDataItem otherCopy(other);
    EXPECT_EQ(otherCopy.m_pDeviceRawData, nullptr);
    EXPECT_EQ(otherCopy.m_nRawCount, 0);
}

namespace {
struct FakeSource {
    std::vector<std::pair<int, int>> calls; // (curve, point)
    // Each getter records (curve, point) and returns a value built from the channel and the point;
    // for example, Get0(2, 1) gives 201.
    double Get0(int ch, int i) { calls.push_back({0, i}); return ch * 100 + i; }
    double Get1(int ch, int i) { calls.push_back({1, i}); return ch * 100 + i + 0.5; }
    double Get2(int, int i) { calls.push_back({2, i}); return -i; }
};
} // namespace

TEST(Record, SetCurvesCallsTheGettersPointByPoint)
{
    FakeSource src;
    CListDataItem r;
    ASSERT_TRUE(r.SetCurves(2, src, &FakeSource::Get0, 9, 1, &FakeSource::Get1, 8, 2,
                            &FakeSource::Get2, 7, 3, 3));
    // All three getters are called for one point before the next point starts.
    const std::vector<std::pair<int, int>> order = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                                    {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(src.calls, order);
    EXPECT_EQ(r.m_nPoints, 3);
    EXPECT_EQ(r.m_pMeanLevel[2], 202);
    EXPECT_EQ(r.m_pLightLevel[1], 201.5);
    EXPECT_EQ(r.m_pMeanRadius[2], -2);
    // The extremes are stored as passed, not recomputed: 9 is kept though the copied mean levels
    // run from 200 to 202.
    EXPECT_EQ(r.m_dMaxMeanLevel, 9);
    EXPECT_EQ(r.m_dMinMeanLevel, 1);
    EXPECT_EQ(r.m_dMaxLightLevel, 8);
    EXPECT_EQ(r.m_dMinLightLevel, 2);
    EXPECT_EQ(r.m_dMaxMeanRadius, 7);
    EXPECT_EQ(r.m_dMinMeanRadius, 3);
}

TEST(Record, InducerAndUnitAreCutToTheirFields)
{
    CListDataItem r;
    r.ClearParams();
    r.SetDose(1.25f);
    r.SetInducer(QStringLiteral("Epinephrine-long-name"));
    r.SetUnit(QStringLiteral("mmol/litre"));
    EXPECT_EQ(r.GetDose(), 1.25f);
    // The inducer keeps 15 UTF-16 units and the unit 7, each followed by a zero inside its field.
    EXPECT_EQ(r.GetInducer(), QStringLiteral("Epinephrine-lon"));
    EXPECT_EQ(r.GetUnit(), QStringLiteral("mmol/li"));
    // The inducer starts 4 bytes into the params block and takes 16 units, so the unit starts at
    // byte 36 and has its zero at unit 23.
    const auto* bytes = reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(r.m_pParams) + 4);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], u'm'); // the unit starts at byte 36
    EXPECT_EQ(bytes[23], 0);
    // A field filled to its end without a zero is read only within the field.
    for (int i = 0; i < 16; ++i)
        const_cast<char16_t*>(bytes)[i] = u'A';
    EXPECT_EQ(r.GetInducer(), QString(16, QChar('A')));

    // A cut that would split a surrogate pair goes before the pair.
    const QString clef = QString::fromUtf8("\U0001D11E"); // two UTF-16 units
    struct Case {
        QString text;
        bool bInducer;
        QString stored;
    } cases[] = {
        {QString(14, 'x') + clef + "y", true, QString(14, 'x')},
        {QString(13, 'x') + clef + "y", true, QString(13, 'x') + clef},
        {QString(6, 'u') + clef, false, QString(6, 'u')},
        {QString(5, 'u') + clef, false, QString(5, 'u') + clef},
    };
    for (const Case& c : cases) {
        if (c.bInducer)
            r.SetInducer(c.text);
        else
            r.SetUnit(c.text);
        EXPECT_EQ(c.bInducer ? r.GetInducer() : r.GetUnit(), c.stored) << c.text.toStdString();
    }
}
