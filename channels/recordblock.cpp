/*
 * Gives typed access to a record's parameter block: int32 words by index and doubles by byte
 * offset, in little-endian order. Every index is checked against the block, so reads outside it
 * give 0 and writes outside it do nothing. Exchange holds one of two pointers, a record to store
 * into or one to load from, and each field call goes the way the set pointer points.
 */
#include "channels/recordblock.h"

#include <QtEndian>

#include <bit>

namespace zorv::recordblock {
namespace {

const unsigned char* Bytes(const CListDataItem& item)
{
    return reinterpret_cast<const unsigned char*>(item.m_pParams);
}

unsigned char* Bytes(CListDataItem& item)
{
    // Only the writing overload allocates: a record without a block gets a zeroed one before its
    // first word or double lands.
    if (!item.m_pParams)
        item.ClearParams();
    return reinterpret_cast<unsigned char*>(item.m_pParams);
}

bool WordInBlock(int nWord) { return nWord >= 0 && nWord < PARAM_WORDS; }
// The last double may start at kBytes - 8, so its eight bytes end at the block's last byte.
bool DoubleInBlock(int nByte) { return nByte >= 0 && nByte <= kBytes - 8; }

} // namespace

int32_t Word(const CListDataItem& item, int nWord)
{
    if (!item.m_pParams || !WordInBlock(nWord))
        return 0;
    return qFromLittleEndian<int32_t>(Bytes(item) + 4 * nWord);
}

double Double(const CListDataItem& item, int nByte)
{
    if (!item.m_pParams || !DoubleInBlock(nByte))
        return 0.0;
    // The eight bytes are read as a little-endian integer and their bits taken as the double, so
    // the image reads the same on any host.
    return std::bit_cast<double>(qFromLittleEndian<uint64_t>(Bytes(item) + nByte));
}

void Clear(CListDataItem& item) { item.ClearParams(); }

void SetWord(CListDataItem& item, int nWord, int32_t value)
{
    if (WordInBlock(nWord))
        qToLittleEndian<int32_t>(value, Bytes(item) + 4 * nWord);
}

void SetDouble(CListDataItem& item, int nByte, double value)
{
    if (DoubleInBlock(nByte))
        qToLittleEndian<uint64_t>(std::bit_cast<uint64_t>(value), Bytes(item) + nByte);
}

Exchange Exchange::Storing(CListDataItem& item)
{
    // Storing zeroes the block first, so any field the layout does not exchange reads back as 0.
    Clear(item);
    return Exchange(&item, nullptr);
}

Exchange Exchange::Loading(const CListDataItem& item) { return Exchange(nullptr, &item); }

void Exchange::Word(int nWord, int32_t& v)
{
    if (m_pStore)
        SetWord(*m_pStore, nWord, v);
    else
        v = recordblock::Word(*m_pLoad, nWord);
}

void Exchange::Flag(int nWord, bool& v)
{
    if (m_pStore)
        SetWord(*m_pStore, nWord, v ? -1 : 0);
    else
        v = recordblock::Word(*m_pLoad, nWord) != 0;
}

void Exchange::Double(int nByte, double& v)
{
    if (m_pStore)
        SetDouble(*m_pStore, nByte, v);
    else
        v = recordblock::Double(*m_pLoad, nByte);
}

} // namespace zorv::recordblock
