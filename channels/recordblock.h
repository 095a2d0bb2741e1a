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

// Reads or writes the fields of a block layout, so that a layout is listed
// once for both ways.
class Exchange {
public:
    // The fields go into the block, which is zeroed first.
    static Exchange Storing(CListDataItem& item);
    // The fields are read from the block.
    static Exchange Loading(const CListDataItem& item);

    void Word(int nWord, int32_t& v);
    // A set flag is stored as -1; any word but 0 reads as set.
    void Flag(int nWord, bool& v);
    void Double(int nByte, double& v);

private:
    Exchange(CListDataItem* pStore, const CListDataItem* pLoad)
        : m_pStore(pStore)
        , m_pLoad(pLoad)
    {
    }
    CListDataItem* m_pStore;
    const CListDataItem* m_pLoad;
};

// A block of a layout's fields, written whole or read.
template <class Block>
void StoreBlock(CListDataItem& item, Block b, void (*exchange)(Exchange&, Block&))
{
    Exchange ex = Exchange::Storing(item);
    exchange(ex, b);
}

template <class Block>
Block LoadBlock(const CListDataItem& item, void (*exchange)(Exchange&, Block&))
{
    Exchange ex = Exchange::Loading(item);
    Block b;
    exchange(ex, b);
    return b;
}

} // namespace recordblock

} // namespace zorv
