// What the presence monitor learns from udev: which hidraw events concern the keyboards its reads watch.
#include <gtest/gtest.h>

#include <poll.h>

#include <functional>
#include <optional>

#include "portmux/hid/device_events.h"
#include "portmux/hid/device_path_identity.h"
#include "tests/portmux/hid/hidapi_double.h"

namespace tessel {
namespace {

namespace dbl = test::hidapi_double;
using hid::HidIdentity;

// The identity comes from the component just above hidraw, laid out as bus, vendor, product and
// instance: 0003:0C45:672E.0003 gives vendor 0x0C45 and product 0x672E. A path that breaks this
// shape must give no identity rather than a partial one.
TEST(HidIdentityOfDevicePath, ReadsVendorAndProductFromTheHidDeviceAboveTheNode) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<HidIdentity> expected;
    };
    const Case cases[] = {
        {"usb keyboard", "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:0C45:672E.0003/hidraw/hidraw2",
         HidIdentity{0x0C45, 0x672E}},
        {"bluetooth, instance past four digits", "/devices/virtual/misc/uhid/0005:046D:B01A.1000A/hidraw/hidraw9",
         HidIdentity{0x046D, 0xB01A}},
        {"device name first", "0003:0C45:672E.0001/hidraw/hidraw0", HidIdentity{0x0C45, 0x672E}},
        {"not a hidraw node", "/devices/pci0000:00/usb1/1-2/1-2:1.1/0003:0C45:672E.0003/input/input7", std::nullopt},
        {"no instance", "/devices/usb1/0003:0C45:672E/hidraw/hidraw0", std::nullopt},
        {"not hexadecimal", "/devices/usb1/0003:0C45:67ZE.0001/hidraw/hidraw0", std::nullopt},
        {"signed field", "/devices/usb1/0003:+C45:672E.0001/hidraw/hidraw0", std::nullopt},
        {"other separators", "/devices/usb1/0003-0C45-672E.0001/hidraw/hidraw0", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hid::HidIdentityOfDevicePath(c.path), c.expected) << c.name;
}

TEST(HidDeviceEvents, TellWhenTheWaitingEventsConcernAWatchedKeyboard) {
    // Reset switches device events back on, in case an earlier test turned them off, so it has to
    // come before the monitor is built.
    dbl::Reset();
    hid::DeviceEvents events;
    ASSERT_TRUE(events.Available());
    // The two other devices each differ from this pair in one field only, so a match on vendor
    // alone or on product alone would fail the third case.
    const HidIdentity watched[] = {{0x0C45, 0x672E}};
    const auto keyboard = [] { dbl::SendDeviceEvent("/devices/usb1/1-2/1-2:1.1/0003:0C45:672E.0003/hidraw/hidraw2"); };
    const auto otherVendor = [] {
        dbl::SendDeviceEvent("/devices/usb1/1-3/1-3:1.0/0003:046D:672E.0004/hidraw/hidraw3");
    };
    const auto otherProduct = [] {
        dbl::SendDeviceEvent("/devices/usb1/1-4/1-4:1.0/0003:0C45:6700.0005/hidraw/hidraw4");
    };

    struct Case {
        const char* name;
        std::function<void()> send;
        bool concerned;
    };
    // The last two cases expect true because nothing rules the watched keyboard out: one path
    // carries no identity, and lost events could have been about any device.
    const Case cases[] = {
        {"nothing waiting", [] {}, false},
        {"the keyboard's node", keyboard, true},
        {"another vendor's and another product's nodes", [&] { otherVendor(), otherProduct(); }, false},
        {"the keyboard's among others", [&] { otherVendor(), keyboard(), otherProduct(); }, true},
        {"a node whose path tells no identity", [] { dbl::SendDeviceEvent("/devices/virtual/hidraw/hidraw7"); }, true},
        {"events lost to a full socket", [] { dbl::LoseDeviceEvents(); }, true},
    };
    // All cases share one DeviceEvents, so an event left behind by one would change the result of
    // the next.
    for (const auto& c : cases) {
        c.send();
        EXPECT_EQ(events.TakeEvents(watched), c.concerned) << c.name;
        // With a timeout of 0 poll returns at once, and the result 0 means nothing is left to
        // read. The double writes a byte for each event, so one byte too few taken would show
        // here.
        pollfd waiting{events.Descriptor(), POLLIN, 0};
        EXPECT_EQ(poll(&waiting, 1, 0), 0) << c.name << ": every waiting event is taken";
    }
}

}  // namespace
}  // namespace tessel
