/*
 * Checks CArchive's reading and writing: strings in each length form, with and without the 16-bit
 * mark, the error that stays set after a short or damaged read, count checks, and storing through
 * a small buffer to a device. Expected bytes are built field by field with Bytes and compared byte
 * for byte with what the archive writes. Reading tests construct an archive over a byte array,
 * while storing tests give it a byte array or a device together with CArchive::store.
 */
#include "records/archive.h"
#include "tests/records/writelog.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <vector>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::WriteLog;

namespace {

// Writes one string through an archive that stores into a byte array, and returns those bytes.
QByteArray Store(const QString& s)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteString(s);
    return out;
}

} // namespace

// Each row gives a length and the prefix expected before the text. The prefix is the mark FF FE
// FF, then a length byte for lengths below 255. Otherwise it is FF with a 16-bit length, or FF
// FFFF with a 32-bit length. After FF the 16-bit value 0xFFFE is the mark itself, so the length
// 0xFFFE takes 32 bits, while 0xFFFD is the largest length that fits in 16.
TEST(Archive, StringLengthForms)
{
    struct Case {
        int nLen;
        QByteArray prefix;
    };
    const Case cases[] = {
        {0, Bytes().u8(0xFF).u16(0xFFFE).u8(0)},
        {254, Bytes().u8(0xFF).u16(0xFFFE).u8(254)},
        {255, Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(255)},
        {0xFFFD, Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFD)},
        {0xFFFE, Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0xFFFE)},
        {70000, Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(70000)},
    };
    for (const Case& c : cases) {
        QString s(c.nLen, QChar(0x0416)); // a Cyrillic letter: two bytes per unit
        if (c.nLen > 0)
            s[0] = QChar('a');
        const QByteArray bytes = Store(s);
        // The text takes two bytes per code unit after the prefix: 70000 units make 140000 bytes.
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.nLen) << c.nLen;
        EXPECT_EQ(bytes.left(c.prefix.size()), c.prefix) << c.nLen;
        if (c.nLen > 1) { // code units little-endian, no terminator
            // The letter 'a' comes first as 61 00, then the letter 0x0416 as 16 04.
            EXPECT_EQ(bytes.mid(c.prefix.size(), 4), QByteArray("a\0\x16\x04", 4));
        }
        CArchive in(bytes);
        QString back;
        ASSERT_TRUE(in.ReadString(back)) << c.nLen;
        EXPECT_EQ(back, s);
        // The reader consumed exactly the prefix and the text.
        EXPECT_EQ(in.BytesRemaining(), 0);
    }
}

TEST(Archive, ReadsStringsWithoutTheMarkAsCodePageText)
{
    const QByteArray cyr("\xC0\xE1\xE2", 3); // А б в in code page 1251
    const QString expected = QString::fromUtf8("Абв");
    // Without the mark, the length counts bytes of 8-bit text, in each of the three length forms.
    const QByteArray inputs[] = {
        Bytes().u8(3).raw(cyr),
        Bytes().u8(0xFF).u16(3).raw(cyr),
        Bytes().u8(0xFF).u16(0xFFFF).u32(3).raw(cyr),
    };
    for (const QByteArray& in : inputs) {
        CArchive ar(in);
        QString s;
        ASSERT_TRUE(ar.ReadString(s));
        EXPECT_EQ(s, expected);
    }
    // The mark may stand before any length form.
    CArchive ar(Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(1).u16(0x0416).data());
    QString s;
    ASSERT_TRUE(ar.ReadString(s));
    EXPECT_EQ(s, QString(QChar(0x0416)));
}

TEST(Archive, DamagedStringsAreReadErrors)
{
    // Each input fails and leaves the target string as it was: a length of 3 with one unit
    // present, a 16-bit length of 0x7FFFFFFF units, an 8-bit length of 0xFFFFFFFF bytes, input
    // ending right after FF, and no input at all.
    const QByteArray inputs[] = {
        Bytes().u8(0xFF).u16(0xFFFE).u8(3).u16('a'),             // ends inside the text
        Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF),
        Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF),            // a huge 8-bit length
        Bytes().u8(0xFF),                                        // ends inside the length
        Bytes(),
    };
    for (const QByteArray& in : inputs) {
        CArchive ar(in);
        QString s = QStringLiteral("kept");
        EXPECT_FALSE(ar.ReadString(s));
        EXPECT_TRUE(ar.HasError());
        EXPECT_EQ(s, QStringLiteral("kept"));
    }
}

TEST(Archive, ShortReadsSetAStickyError)
{
    // Four bytes for the int and then a single byte, so the 16-bit read cannot be served.
    CArchive ar(Bytes().u32(7).u8(1).data());
    int32_t v = 0;
    ASSERT_TRUE(ar.ReadInt32(v));
    EXPECT_EQ(v, 7);
    uint16_t w = 0;
    EXPECT_FALSE(ar.ReadUInt16(w));
    EXPECT_TRUE(ar.HasError());
    uint8_t b = 0;
    EXPECT_FALSE(ar.ReadByte(b)); // the byte is there, but the archive is broken
    // Once the error is set, CheckCount fails even for zero items.
    EXPECT_FALSE(ar.CheckCount(0, 1));
}

TEST(Archive, CheckCountRejectsNegativeAndOversizedCounts)
{
    // 16 bytes: two 8-byte items fit, three (24 bytes) do not.
    const QByteArray data(16, '\0');
    EXPECT_TRUE(CArchive(data).CheckCount(2, 8));
    EXPECT_FALSE(CArchive(data).CheckCount(3, 8));
    EXPECT_FALSE(CArchive(data).CheckCount(-1, 8));
    // Count times size exceeds INT64_MAX here, and the check must refuse it rather than let the
    // product wrap.
    EXPECT_FALSE(CArchive(data).CheckCount(INT64_MAX / 2, 24));
}

// A 16-byte buffer makes ints, strings and doubles straddle buffer edges, and the 5000-byte block
// is larger than the whole buffer.
TEST(Archive, DeviceRoundTripAcrossBufferBoundaries)
{
    QByteArray file;
    QBuffer dev(&file);
    ASSERT_TRUE(dev.open(QIODevice::WriteOnly));
    {
        // This archive ends with the block, so its last bytes reach the device before the device
        // is closed.
        CArchive ar(&dev, CArchive::store, 16);
        for (int i = 0; i < 100; ++i) {
            ar.WriteInt32(i);
            ar.WriteString(QString(i, QChar('x')));
            ar.WriteDouble(i * 0.5);
        }
        QByteArray big(5000, 'q');
        ar.WriteBytes(big.constData(), big.size());
        ar.WriteUInt16(0xBEEF);
    }
    dev.close();
    ASSERT_TRUE(dev.open(QIODevice::ReadOnly));
    CArchive ar(&dev, CArchive::load, 16);
    for (int i = 0; i < 100; ++i) {
        int32_t n = -1;
        QString s;
        double d = 0;
        ASSERT_TRUE(ar.ReadInt32(n) && ar.ReadString(s) && ar.ReadDouble(d)) << i;
        EXPECT_EQ(n, i);
        EXPECT_EQ(s.size(), i);
        EXPECT_EQ(d, i * 0.5);
    }
    QByteArray big(5000, '\0');
    ASSERT_TRUE(ar.ReadBytes(big.data(), big.size()));
    EXPECT_EQ(big, QByteArray(5000, 'q'));
    uint16_t w = 0;
    ASSERT_TRUE(ar.ReadUInt16(w));
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(ar.BytesRemaining(), 0);
    // A read past the end fails.
    EXPECT_FALSE(ar.ReadUInt16(w));
}

TEST(Archive, StoringFillsWholeBlocksWithTheSameBytesAsInMemory)
{
    // Fields, strings, spans of 24-byte items laid out in place and large
    // blocks, built once from the layout and once through the archive.
    constexpr qint64 kItem = 24;
    // Each span byte depends on the record i and its offset j, so a span written at the wrong
    // offset changes the bytes.
    auto spanByte = [](int i, qint64 j) { return char(i * 13 + j * 7); };
    Bytes layout;
    for (int i = 0; i < 40; ++i) {
        // Record i holds an int, a string of 7i letters, a byte and 5i items of 24 bytes. For i of
        // 9, 19, 29 and 39 it also holds a raw block of over 3000 bytes.
        layout.i32(i).str(QString(i * 7, QChar(0x0416 + i))).u8(uint8_t(i));
        for (qint64 j = 0; j < i * 5 * kItem; ++j)
            layout.u8(uint8_t(spanByte(i, j)));
        if (i % 10 == 9)
            layout.raw(QByteArray(3000 + i, char('a' + i)));
    }
    auto store = [&](CArchive& ar) {
        for (int i = 0; i < 40; ++i) {
            ar.WriteInt32(i);
            ar.WriteString(QString(i * 7, QChar(0x0416 + i)));
            ar.WriteByte(uint8_t(i));
            const qint64 nItems = i * 5;
            // WriteSpan returns a pointer to room for n whole items, between one and the number
            // still left. The loop fills them and goes on from k + n until all 5i items are
            // written.
            for (qint64 k = 0, n = 0; k < nItems; k += n) {
                char* p = ar.WriteSpan(kItem, nItems - k, n);
                ASSERT_NE(p, nullptr);
                ASSERT_GE(n, 1);
                ASSERT_LE(n, nItems - k);
                for (qint64 j = 0; j < n * kItem; ++j)
                    p[j] = spanByte(i, k * kItem + j);
            }
            if (i % 10 == 9) {
                const QByteArray big(3000 + i, char('a' + i));
                ar.WriteBytes(big.constData(), big.size());
            }
        }
    };

    QByteArray memory;
    {
        CArchive ar(&memory, CArchive::store);
        store(ar);
    }
    EXPECT_EQ(memory, layout.data());

    // Buffer sizes below one item, equal to one item, just above it, and larger than whole
    // records.
    for (int nBuf : {1, 7, 16, 24, 25, 100, 4096, 1 << 20}) {
        WriteLog dev;
        std::vector<qint64> totals;
        {
            CArchive ar(&dev, CArchive::store, nBuf);
            // Called after each device write with the running total, which must equal what the
            // device holds at that point.
            ar.SetAfterWrite([&](qint64 nWritten) {
                EXPECT_EQ(nWritten, dev.bytes.size());
                totals.push_back(nWritten);
            });
            store(ar);
            EXPECT_FALSE(ar.HasError());
        } // the rest is written when the archive ends
        EXPECT_EQ(dev.bytes, layout.data()) << nBuf;
        EXPECT_EQ(totals.size(), dev.sizes.size()) << nBuf;
        // Every write but the last is a whole block, short at most of a span's
        // item that no longer fitted; a block holds at least one item.
        const qint64 nBlock = std::max<qint64>(nBuf, kItem);
        for (size_t k = 0; k + 1 < dev.sizes.size(); ++k)
            EXPECT_GT(dev.sizes[k], nBlock - kItem) << nBuf << " write " << k;
    }
}
