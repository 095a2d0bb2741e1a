// The occupancy registry: one user per channel, hand-overs only by the
// holder, one winner among threads claiming at once.
#include "session/channeloccupancy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zorv {
namespace {

struct Holder : IChannelHolder {
    void OnInstrumentButton(int, ButtonAction) override {}
};

TEST(ChannelOccupancy, OnlyTheHolderHandsOnOrReleases)
{
    CChannelOccupancy occ;
    Holder a, b;
    EXPECT_TRUE(occ.IsFree(2));
    ASSERT_TRUE(occ.Claim(2, ChannelUse::CuvettePrompt, &a));
    // Busy for everyone else, whatever they want it for.
    EXPECT_FALSE(occ.Claim(2, ChannelUse::WaterCalibration));
    EXPECT_FALSE(occ.Claim(2, ChannelUse::CuvettePrompt, &b));
    // Wrong use or wrong holder: nothing changes.
    EXPECT_FALSE(occ.Hand(2, ChannelUse::InitialisationWait, &a, ChannelUse::ChannelWindow, &b));
    EXPECT_FALSE(occ.Hand(2, ChannelUse::CuvettePrompt, &b, ChannelUse::InitialisationWait, &b));
    EXPECT_FALSE(occ.Release(2, ChannelUse::CuvettePrompt, &b));
    EXPECT_FALSE(occ.Release(2, ChannelUse::CuvettePrompt));
    EXPECT_EQ(occ.GetUse(2), ChannelUse::CuvettePrompt);
    EXPECT_EQ(occ.GetHolder(2), &a);

    EXPECT_TRUE(occ.Hand(2, ChannelUse::CuvettePrompt, &a, ChannelUse::ChannelWindow, &b));
    EXPECT_EQ(occ.GetUse(2), ChannelUse::ChannelWindow);
    EXPECT_EQ(occ.GetHolder(2), &b);
    EXPECT_TRUE(occ.Release(2, ChannelUse::ChannelWindow, &b));
    EXPECT_TRUE(occ.IsFree(2));
    EXPECT_EQ(occ.GetHolder(2), nullptr);

    // Other channels and channel numbers out of range.
    EXPECT_TRUE(occ.IsFree(0));
    EXPECT_FALSE(occ.Claim(4, ChannelUse::Counter));
    EXPECT_FALSE(occ.Claim(-1, ChannelUse::Counter));
    EXPECT_FALSE(occ.Claim(1, ChannelUse::None));
}

TEST(ChannelOccupancy, ThreadsClaimingAtOnceLeaveOneWinner)
{
    CChannelOccupancy occ;
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> go{false};
        std::atomic<int> nWinners{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                while (!go)
                    std::this_thread::yield();
                if (occ.Claim(0, i % 2 ? ChannelUse::Counter : ChannelUse::ShapeFactor))
                    ++nWinners;
            });
        go = true;
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(nWinners, 1);
        const ChannelUse use = occ.GetUse(0);
        ASSERT_TRUE(occ.Release(0, use));
    }
}

TEST(ChannelOccupancy, AClaimEndsWithItsLastOwner)
{
    CChannelOccupancy occ;
    CChannelClaim moved;
    {
        CChannelClaim claim(occ, 0, ChannelUse::Counter);
        ASSERT_TRUE(claim.Held());
        CChannelClaim second(occ, 0, ChannelUse::ShapeFactor);
        EXPECT_FALSE(second.Held());
        moved = std::move(claim);
        EXPECT_FALSE(claim.Held());
    }
    // The moved claim still holds the channel once the first owner is gone.
    EXPECT_EQ(occ.GetUse(0), ChannelUse::Counter);
    std::thread worker([claim = std::move(moved)]() mutable { claim.Release(); });
    worker.join();
    EXPECT_TRUE(occ.IsFree(0));
}

} // namespace
} // namespace zorv
