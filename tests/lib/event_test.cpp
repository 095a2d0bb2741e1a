/*
 * Checks Event's two modes: auto-reset lets one Wait through and clears itself, manual-reset stays
 * set until Reset, and a Set on another thread wakes an unbounded Wait.
 */
#include "lib/event.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zorv;

TEST(Event, AutoResetReleasesOneWait)
{
    Event e(false, false);
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(10));
}

TEST(Event, ManualResetStaysSignalled)
{
    Event e(true, true);
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(Event, SetFromAnotherThreadWakesAWait)
{
    Event e(false, false);
    std::thread t([&] { e.Set(); });
    EXPECT_TRUE(e.Wait(INFINITE_WAIT));
    t.join();
}
