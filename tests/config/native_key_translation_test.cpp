/*
 * Checks how a native key event becomes a KeyMessage and how the message leads back to the same
 * key code. Keys are named by their evdev numbers, and kEvdevToNativeOffset is added before the
 * translation sees them. The tests compare the direct route from scan code to key code with the
 * route through a message, then check the bits of param, and last the scan codes that must give no
 * message.
 */
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include "config/key_codes.h"
#include "config/native_key_translation.h"

namespace tessel {
namespace {

// The failed expectation does not stop the test; an empty KeyMessage stands in so that the
// remaining cases still run. The time 1000 is the one ParameterBits checks for.
KeyMessage Translate(uint32_t evdev, bool release = false, bool autoRepeat = false) {
    const auto message = TranslateNativeKeyEvent({evdev + kEvdevToNativeOffset, release, autoRepeat, 1000});
    EXPECT_TRUE(message.has_value()) << "evdev " << evdev;
    return message.value_or(KeyMessage{});
}

TEST(NativeKeyTranslation, NativeScanCodesGiveTheKeyCodes) {
    struct Case {
        const char* name;
        uint32_t evdev;
        uint16_t code;
    };
    // The low byte is the scan code, and 0x100 is added for extended keys: right Ctrl is 0x1D +
    // 0x100 = 0x11D. That bit is all that separates Num Lock (0x145) from Pause (0x045).
    const Case cases[] = {
        {"A", KEY_A, 0x01E},
        {"Z", KEY_Z, 0x02C},
        {"1", KEY_1, 0x002},
        {"0", KEY_0, 0x00B},
        {"Esc", KEY_ESC, 0x001},
        {"F1", KEY_F1, 0x03B},
        {"F10", KEY_F10, 0x044},
        {"F11", KEY_F11, 0x057},
        {"F12", KEY_F12, 0x058},
        {"F13", KEY_F13, 0x064},
        {"left Ctrl", KEY_LEFTCTRL, 0x01D},
        {"right Ctrl (E0)", KEY_RIGHTCTRL, 0x11D},
        {"right Alt (E0)", KEY_RIGHTALT, 0x138},
        {"right Shift (not E0)", KEY_RIGHTSHIFT, 0x036},
        {"Home (E0)", KEY_HOME, 0x147},
        {"Up (E0)", KEY_UP, 0x148},
        {"Page Down (E0)", KEY_PAGEDOWN, 0x151},
        {"Left (E0)", KEY_LEFT, 0x14B},
        {"Insert (E0)", KEY_INSERT, 0x152},
        {"Delete (E0)", KEY_DELETE, 0x153},
        {"left Win (E0)", KEY_LEFTMETA, 0x15B},
        {"right Win (E0)", KEY_RIGHTMETA, 0x15C},
        {"Application (E0)", KEY_COMPOSE, 0x15D},
        {"pad 7", KEY_KP7, 0x047},
        {"pad 0", KEY_KP0, 0x052},
        {"pad decimal point", KEY_KPDOT, 0x053},
        {"pad *", KEY_KPASTERISK, 0x037},
        {"pad -", KEY_KPMINUS, 0x04A},
        {"pad +", KEY_KPPLUS, 0x04E},
        {"pad / (E0)", KEY_KPSLASH, 0x135},
        {"pad Enter (E0)", KEY_KPENTER, 0x11C},
        {"Num Lock (extended 0x45)", KEY_NUMLOCK, 0x145},
        {"Pause (plain 0x45)", KEY_PAUSE, 0x045},
        {"Print Screen", KEY_SYSRQ, 0x137},
        {"Scroll Lock", KEY_SCROLLLOCK, 0x046},
        {"102nd key", KEY_102ND, 0x056},
        {"volume up", KEY_VOLUMEUP, 0x130},
        {"mute", KEY_MUTE, 0x120},
        {"play/pause", KEY_PLAYPAUSE, 0x122},
        {"power", KEY_POWER, 0x15E},
        {"Henkan", KEY_HENKAN, 0x079},
        {"Hangeul", KEY_HANGEUL, 0x072},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodeOfNativeScanCode(c.evdev + kEvdevToNativeOffset), c.code) << c.name;
        // The message the key capture and the recorder see gives the same code back.
        EXPECT_EQ(KeyCodeOfMessage(Translate(c.evdev)), c.code) << c.name;
    }
}

TEST(NativeKeyTranslation, EveryKnownKeyRoundTripsThroughItsMessage) {
    int known = 0;
    for (uint32_t native = 0; native < 512; ++native) {
        const uint16_t code = KeyCodeOfNativeScanCode(native);
        if (code == kNoKey) continue;
        ++known;
        const auto message = TranslateNativeKeyEvent({native, false, false, 0});
        // Must be fatal, as the next line dereferences the message.
        ASSERT_TRUE(message.has_value()) << "native " << native;
        EXPECT_EQ(KeyCodeOfMessage(*message), code) << "native " << native;
    }
    // Without this count the test would pass even if each scan code gave kNoKey and the loop
    // skipped them all.
    EXPECT_GT(known, 100);
}

TEST(NativeKeyTranslation, ParameterBits) {
    struct Case {
        const char* name;
        uint32_t evdev;
        bool release;
        bool autoRepeat;
        uint32_t vk;
        uint32_t param;
    };
    // param carries the key code from bit 16 up, so 0x11D gives 0x011D0000, with bit 24 as the
    // extended flag. Bit 30 marks a repeat and bit 31 a release: 0x80000000 + 0x001E0000 is A
    // released. A repeat wins over a release, so an event with both flags sets bit 30 and leaves
    // bit 31 clear. The low 16 bits stay 0.
    const Case cases[] = {
        {"A pressed", KEY_A, false, false, 'A', 0x001E0000},
        {"A released", KEY_A, true, false, 'A', 0x801E0000},
        {"A repeated", KEY_A, false, true, 'A', 0x401E0000},
        // A held key delivered as repeated release and press pairs stays down: both are repeats.
        {"A repeated as a release", KEY_A, true, true, 'A', 0x401E0000},
        {"right Ctrl: extended flag", KEY_RIGHTCTRL, false, false, 0xA3, 0x011D0000},
        {"Print Screen released", KEY_SYSRQ, true, false, 0x2C, 0x81370000},
        {"Pause: not extended", KEY_PAUSE, false, false, 0x13, 0x00450000},
        {"Num Lock: extended", KEY_NUMLOCK, false, false, 0x90, 0x01450000},
        {"102nd key", KEY_102ND, false, false, 0xE2, 0x00560000},
    };
    for (const Case& c : cases) {
        const KeyMessage message = Translate(c.evdev, c.release, c.autoRepeat);
        EXPECT_EQ(message.vk, c.vk) << c.name;
        EXPECT_EQ(message.param, c.param) << c.name;
        EXPECT_EQ(message.timestamp, 1000u) << c.name;
    }
}

TEST(NativeKeyTranslation, UnknownKeysGiveNoMessage) {
    // KEY_F24 and KEY_MACRO are real evdev keys without a translation here, and 0x10000 lies far
    // above the 512 codes walked through in the round trip. Each must give an empty result and not
    // a message holding kNoKey.
    const uint32_t unknown[] = {0,
                                7,
                                KEY_RESERVED + kEvdevToNativeOffset,
                                KEY_F24 + kEvdevToNativeOffset,
                                KEY_MACRO + kEvdevToNativeOffset,
                                0x10000};
    for (const uint32_t native : unknown) {
        EXPECT_FALSE(TranslateNativeKeyEvent({native, false, false, 0}).has_value()) << "native " << native;
    }
}

}  // namespace
}  // namespace tessel
