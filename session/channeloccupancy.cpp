/*
 * Records, for each of the four channels, which use and which holder hold it, under one mutex, so
 * that claims, hand-overs and releases from different threads each test and change an entry in one
 * step. CChannelClaim ties a holder-less claim to an object's lifetime: it claims in its
 * constructor, carries the claim across moves, and releases it when destroyed or assigned over.
 */
#include "session/channeloccupancy.h"

#include <utility>

namespace zorv {

CChannelOccupancy g_occupancy;

bool CChannelOccupancy::Claim(int nChannel, ChannelUse use, IChannelHolder* pHolder)
{
    // Out-of-range channels and the None use are refused before locking, so None remains the mark
    // of a free channel.
    if (!IsChannel(nChannel) || use == ChannelUse::None)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[nChannel];
    if (e.use != ChannelUse::None)
        return false;
    e.use = use;
    e.pHolder = pHolder;
    return true;
}

bool CChannelOccupancy::Hand(int nChannel, ChannelUse from, const IChannelHolder* pFrom, ChannelUse to,
                             IChannelHolder* pTo)
{
    if (!IsChannel(nChannel) || from == ChannelUse::None || to == ChannelUse::None)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[nChannel];
    // Both the use and the holder pointer must match; a claim made without a holder matches only a
    // null pFrom.
    if (e.use != from || e.pHolder != pFrom)
        return false;
    e.use = to;
    e.pHolder = pTo;
    return true;
}

bool CChannelOccupancy::Release(int nChannel, ChannelUse use, const IChannelHolder* pHolder)
{
    if (!IsChannel(nChannel) || use == ChannelUse::None)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[nChannel];
    if (e.use != use || e.pHolder != pHolder)
        return false;
    e = Entry();
    return true;
}

ChannelUse CChannelOccupancy::GetUse(int nChannel) const
{
    if (!IsChannel(nChannel))
        return ChannelUse::None;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries[nChannel].use;
}

IChannelHolder* CChannelOccupancy::GetHolder(int nChannel) const
{
    if (!IsChannel(nChannel))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries[nChannel].pHolder;
}

CChannelClaim::CChannelClaim(CChannelOccupancy& occupancy, int nChannel, ChannelUse use)
{
    // The claim is made without a holder, so the later release with the default null holder
    // matches it; when the claim fails the object stays empty and Held() is false.
    if (occupancy.Claim(nChannel, use)) {
        m_pOccupancy = &occupancy;
        m_nChannel = nChannel;
        m_use = use;
    }
}

CChannelClaim::CChannelClaim(CChannelClaim&& other) noexcept
    : m_pOccupancy(std::exchange(other.m_pOccupancy, nullptr)), m_nChannel(other.m_nChannel), m_use(other.m_use)
{
}

CChannelClaim& CChannelClaim::operator=(CChannelClaim&& other) noexcept
{
    if (this != &other) {
        // A claim this object already holds is given up before it takes over the other's.
        Release();
        m_pOccupancy = std::exchange(other.m_pOccupancy, nullptr);
        m_nChannel = other.m_nChannel;
        m_use = other.m_use;
    }
    return *this;
}

void CChannelClaim::Release()
{
    if (m_pOccupancy)
        m_pOccupancy->Release(m_nChannel, m_use);
    m_pOccupancy = nullptr;
}

} // namespace zorv
