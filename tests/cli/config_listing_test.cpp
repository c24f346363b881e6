/*
 * Lists a small configuration with one remapped key, one text and two G-keys, and checks the words
 * chosen for each, then the JSON made from the same listing. The text source answers each lookup
 * with "#Error", which must not show up as a key's name: the code is used instead.
 */
#include "cli/config_listing.h"

#include <gtest/gtest.h>

#include "config/configuration_image.h"
#include "config/utf16_text.h"

namespace tessel::cli {
namespace {

class NoTexts : public TextSource {
public:
    std::string Lookup(TextSection, std::string_view) const override { return "#Error"; }
};

TEST(ConfigListing, DescribesEachKindAndNamesKeysByCodeWithoutALanguageFile) {
    ConfigurationSet set;
    set.image = NewDefaultImage();
    set.image->Record(0, 0x1E) = KeyRecord{KindKey, 0, 0x10, 0, 0};
    set.image->Record(1, 0x1F) = KeyRecord{KindText, 0, 0, 0, 0};
    SetKeyPath(set, kRecordsPerBlock + 0x1F, Utf8ToUtf16("hi \"there\""));
    set.image->Record(2, 256) = KeyRecord{KindMacro, 0x0301, 7, 0, 0};
    set.image->Record(2, 266) = KeyRecord{KindStopMacro, 0x1302, 0, 0, 0};
    MacroRecord macro;
    // Matches the value 7 of record 256, which is how that key's detail gets the name "Seven".
    macro.macroId = 7;
    SetMacroName(macro, Utf8ToUtf16("Seven"));
    set.macros.push_back(macro);

    const ConfigListing listing = ListConfiguration(set, 12345, NoTexts());
    // Keys left at their default are not listed, so four entries remain, in block and record
    // order. The assertion keeps the indexing below in range.
    ASSERT_EQ(listing.keys.size(), 4u);
    EXPECT_EQ(listing.keys[0].key, "key 0x01E");
    EXPECT_EQ(listing.keys[0].detail, "key 0x010");
    EXPECT_EQ(listing.keys[1].kind, "text");
    EXPECT_EQ(listing.keys[1].detail, "hi \"there\"");
    EXPECT_EQ(listing.keys[2].key, "G1 (bank A)");
    EXPECT_EQ(listing.keys[2].detail, "Seven (id 7)");
    EXPECT_EQ(listing.keys[3].key, "G2 (bank B)");
    EXPECT_EQ(listing.keys[3].kind, "stop-macro");

    const std::string json = ListingJson(listing, "x.fwc");
    // The quotes inside the text must be escaped in the JSON.
    EXPECT_NE(json.find("\"detail\": \"hi \\\"there\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"version\": 1"), std::string::npos);
}

}  // namespace
}  // namespace tessel::cli
