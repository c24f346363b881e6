/*
 * Checks the filling of format texts and the conversion between UTF-8 and UTF-16. Both have to
 * cope with text that is not well formed, and the expected results show what such input turns
 * into.
 */
#include <gtest/gtest.h>

#include "config/text_format.h"
#include "config/utf16_text.h"

namespace tessel {
namespace {

TEST(TextFormat, FillsOnlyTheFirstMatchingConversion) {
    struct Case {
        const char* name;
        const char* format;
        const char* integer;
        const char* string;
    };
    // Both functions get the same format, one with 100 (0x64) and one with "a.fwc". Each fills its
    // own kind of conversion and copies the other kind unchanged, while %% becomes a single % in
    // both.
    const Case cases[] = {
        {"decimal", "Key %d", "Key 100", "Key %d"},
        {"hexadecimal with width and zeros", "Key %03X!", "Key 064!", "Key %03X!"},
        {"string", "File %s is bad", "File %s is bad", "File a.fwc is bad"},
        {"a wide string is not a string", "%ls and %s", "%ls and %s", "a.fwc and %s"},
        {"percent sign and only the first number", "100%% %d %d", "100% 100 %d", "100% %d %d"},
        {"conversions that take no argument here", "%n%p%s", "%n%p%s", "%n%pa.fwc"},
        {"widths beyond three digits are not honoured", "%99999d", "%99999d", "%99999d"},
        {"lone percent sign at the end", "trailing %", "trailing %", "trailing %"},
        {"empty format", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatWithInteger(c.format, 100), c.integer);
        EXPECT_EQ(FormatWithString(c.format, "a.fwc"), c.string);
    }
}

TEST(Utf16Text, ConvertsBothWays) {
    const std::string utf8 = "A\xC3\xA9\xE4\xB8\x96\xF0\x9F\x98\x80";  // A, e-acute, a CJK character, an emoji
    const std::u16string utf16 = u"A\u00e9\u4e16\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    // The literal is split because \xFFb would read as one hex escape. The stray FF gives one
    // U+FFFD and the cut E4 B8 gives two, one for each byte.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xE4\xB8"),
              u"a\uFFFDb\uFFFD\uFFFD");                                                   // bad and cut sequences
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");                                  // overlong form
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");  // lone surrogate
}

}  // namespace
}  // namespace tessel
