// The list of present instrument devices: what is asked for, arrivals and removals.
#include "instrument/usbdevicelist.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::test;

// The first GetDevice call for a vendor, product and version enumerates the bus; after that the
// found list changes only through OnDeviceChange calls.
TEST(UsbDeviceList, FirstAskEnumeratesThenFollowsNotifications)
{
    TestClock clock;
    SimInstrument sim;
    const QString a = sim.PlugOneChannel(2, 0x0231);
    // This device shares product 0x0231 and version 2 but has vendor 0x1234, so the vendor alone
    // keeps it out and GetFound holds one entry.
    sim.PlugOther(0x1234, 0x0231, 2);
    CUsbDeviceList list;
    CUsbDevice* d = list.GetDevice(0x049A, 0x0231, 2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->strPath, a);
    EXPECT_EQ(list.GetFound().size(), 1u);

    // Later asks do not enumerate: a device plugged meanwhile is known only from its arrival.
    const QString b = sim.PlugOneChannel(2, 0x0231, QStringLiteral("1047K9"));
    sim.Unplug(a);
    // Even 5000 ms on the test clock bring no new enumeration here, so the object for the
    // unplugged path is still returned.
    clock.Advance(5000);
    EXPECT_EQ(list.GetDevice(0x049A, 0x0231, 2), d);
    list.OnDeviceChange(DEVICE_REMOVE_COMPLETE, a.toUpper()); // letter case does not matter
    // The removal drops that entry, and although b is plugged the ask does not enumerate, so
    // nothing is found.
    EXPECT_EQ(list.GetDevice(0x049A, 0x0231, 2), nullptr);
    list.OnDeviceChange(DEVICE_ARRIVAL, b);
    ASSERT_NE(list.GetDevice(0x049A, 0x0231, 2), nullptr);
    EXPECT_EQ(list.GetDevice(0x049A, 0x0231, 2)->strPath, b);
    // Repeated asks for one triple leave it recorded once among the wanted entries.
    EXPECT_EQ(list.GetWanted().size(), 1u);

    // Other events change nothing.
    list.OnDeviceChange(0x0007, b);
    list.OnDeviceChange(0x8006, b);
    EXPECT_EQ(list.GetFound().size(), 1u);
}

// An arrival is taken when vendor and product match a wanted entry, whatever its version, and only
// if the device opens.
TEST(UsbDeviceList, ArrivalMatchesVendorAndProductOnly)
{
    TestClock clock;
    SimInstrument sim;
    CUsbDeviceList list;
    // This ask records the wanted triple with version 2 and finds nothing on an empty bus.
    EXPECT_EQ(list.GetDevice(0x049A, 0x0231, 2), nullptr);
    const QString v3 = sim.PlugOneChannel(3, 0x0231);
    const QString other = sim.PlugOther(0x049B, 0x0231, 2);
    const QString fails = sim.PlugOneChannel(2, 0x0231);
    sim.SetOpenFails(fails, true);
    list.OnDeviceChange(DEVICE_ARRIVAL, v3);
    list.OnDeviceChange(DEVICE_ARRIVAL, other);
    list.OnDeviceChange(DEVICE_ARRIVAL, fails);
    ASSERT_EQ(list.GetFound().size(), 1u);
    EXPECT_EQ(list.GetFound()[0]->nVersion, 3);
    // The recorded device keeps its own version 3, so the version-2 ask still misses it.
    EXPECT_EQ(list.GetDevice(0x049A, 0x0231, 2), nullptr);
    EXPECT_NE(list.GetDevice(0x049A, 0x0231, 3), nullptr);
}

// Two arrivals of one path, and a later enumeration that sees it again, leave a single entry.
TEST(UsbDeviceList, EachPathIsRecordedOnce)
{
    TestClock clock;
    SimInstrument sim;
    CUsbDeviceList list;
    EXPECT_EQ(list.GetDevice(0x049A, 0x0230, 1), nullptr);
    const QString p = sim.PlugOneChannel(0, 0x0230);
    // The arrival records it with its own version; asking for that triple
    // enumerates and finds the same path again.
    list.OnDeviceChange(DEVICE_ARRIVAL, p);
    list.OnDeviceChange(DEVICE_ARRIVAL, p);
    ASSERT_NE(list.GetDevice(0x049A, 0x0230, 0), nullptr);
    EXPECT_EQ(list.GetFound().size(), 1u);
    list.OnDeviceChange(DEVICE_REMOVE_COMPLETE, p);
    // One removal clears the path however many times it was reported.
    EXPECT_TRUE(list.GetFound().empty());
    EXPECT_EQ(list.GetDevice(0x049A, 0x0230, 0), nullptr);
}

// Without a watching watcher the list has no notification descriptor and enumerates again when
// asked: an ask within the same second gets the old result, one after 1000 ms sees the change.
TEST(UsbDeviceList, WithoutDeviceEventsTheListRefreshesItself)
{
    TestClock clock;
    SimInstrument sim;
    CUsbDeviceList list;
    CUsbDeviceWatcher watcher(list);
    if (watcher.IsWatching())
        GTEST_SKIP() << "this machine delivers device events";
    EXPECT_EQ(list.GetNotificationFd(), -1);
    EXPECT_EQ(list.GetDevice(0x049A, 0x0220, 0), nullptr);
    const QString p = sim.PlugTwoChannel();
    EXPECT_EQ(list.GetDevice(0x049A, 0x0220, 0), nullptr); // within the second
    clock.Advance(1000);
    // After 1000 ms the ask enumerates and finds the two-channel device; the unplug below is seen
    // the same way.
    ASSERT_NE(list.GetDevice(0x049A, 0x0220, 0), nullptr);
    sim.Unplug(p);
    clock.Advance(1000);
    EXPECT_EQ(list.GetDevice(0x049A, 0x0220, 0), nullptr);
}
