// The parameter block as a little-endian image: words, doubles at byte
// offsets, a missing block, writes outside it.
#include "channels/recordblock.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// SetWord takes an index in 4-byte words, while SetDouble takes a byte offset. Word 255 is bytes
// 1020 to 1023, the end of the 1024-byte block: 4 bytes of the word, 4 zero bytes, 8 bytes of the
// double, then 1004 zero bytes up to byte 1020.
TEST(RecordBlock, WordsAndDoublesLieLittleEndianAtTheirBytes)
{
    CListDataItem r;
    recordblock::SetWord(r, 0, -2);
    recordblock::SetDouble(r, 8, 1.5);
    recordblock::SetWord(r, 255, 0x01020304);
    // A record starts without a block, and the first write creates it.
    ASSERT_NE(r.m_pParams, nullptr);
    const QByteArray expected =
        test::Bytes().i32(-2).zeros(4).f64(1.5).zeros(1024 - 16 - 4).i32(0x01020304).data();
    EXPECT_EQ(test::BlockBytes(r), expected);
    EXPECT_EQ(recordblock::Word(r, 0), -2);
    EXPECT_EQ(recordblock::Double(r, 8), 1.5);
    // The double's halves are words 2 and 3, low half first.
    EXPECT_EQ(recordblock::Word(r, 2), 0);
    // The double 1.5 has the IEEE bit pattern 0x3FF8000000000000, which splits into a low word of
    // 0 and a high word of 0x3FF80000.
    EXPECT_EQ(recordblock::Word(r, 3), 0x3FF80000);
}

TEST(RecordBlock, MissingBlockReadsZerosAndOutsideWritesAreIgnored)
{
    // A record that has never been written has no block, and reads from it give zero.
    CListDataItem none;
    EXPECT_EQ(recordblock::Word(none, 4), 0);
    EXPECT_EQ(recordblock::Double(none, 16), 0.0);

    CListDataItem r;
    recordblock::SetWord(r, 1, 7);
    const QByteArray before = test::BlockBytes(r);
    // Word indexes stay within 0 to 255. A double at byte 1017 would end past byte 1024, while one
    // at byte 1016 ends exactly at the block's end, so only that one is stored.
    recordblock::SetWord(r, 256, 1);
    recordblock::SetWord(r, -1, 1);
    recordblock::SetDouble(r, 1017, 2.0);
    recordblock::SetDouble(r, -8, 2.0);
    EXPECT_EQ(test::BlockBytes(r), before);
    EXPECT_EQ(recordblock::Word(r, 256), 0);
    EXPECT_EQ(recordblock::Double(r, 1017), 0.0);
    recordblock::SetDouble(r, 1016, 2.0);
    EXPECT_EQ(recordblock::Double(r, 1016), 2.0);

    recordblock::Clear(r);
    EXPECT_EQ(test::BlockBytes(r), QByteArray(1024, '\0'));
}

} // namespace
} // namespace zorv
