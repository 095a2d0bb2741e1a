#pragma once
// The parameter block of a record as the procedures see it: a 1024-byte
// little-endian image holding int32 words and doubles at byte offsets. A
// record without a block reads as zeros; the first write gives it a zeroed one.
#include "records/listdataitem.h"

#include <cstdint>

namespace zorv {

namespace recordblock {

constexpr int kBytes = PARAM_WORDS * 4;

// Word nWord (0 to 255); 0 for a missing block or a word outside it.
int32_t Word(const CListDataItem& item, int nWord);
// The double of the eight bytes from nByte (0 to 1016); 0 for a missing block
// or bytes outside it.
double Double(const CListDataItem& item, int nByte);

// Zeroes all 1024 bytes (allocating the block when the record has none).
void Clear(CListDataItem& item);
// A write outside the block is ignored.
void SetWord(CListDataItem& item, int nWord, int32_t value);
void SetDouble(CListDataItem& item, int nByte, double value);

} // namespace recordblock

} // namespace zorv
