#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "config/config_locks.h"
#include "config/image_file.h"
#include "tests/support/fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

bool SameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

bool IsFallback(const ConfigurationSet& set) {
    const auto fresh = NewDefaultImage();
    return set.image && SameBytes(set.image.get(), fresh.get(), kImageSize) && set.macros.empty() &&
           set.keyPathTotal == 0;
}

class ImageFileTest : public ::testing::Test {
protected:
    // A working set with records of every kind in several blocks, two macros and three strings, one of which
    // belongs to a record that is no longer of a string kind.
    void FillWorkingSet() {
        ConfigurationSet& w = sets.WorkingConfig;
        w.image = NewDefaultImage();
        w.image->Record(0, 0x1E) = {KindKey, 0, 0x01D, 1, 0};
        w.image->Record(0, 0x30) = {KindProgram, 0, 0, 0, 0};
        w.image->Record(1, 0x12) = {KindMacro, 9, 2, 0, 0};
        w.image->Record(2, 0x13) = {KindText, 0, 0, 0, 0};
        w.image->Record(2, 0x14) = {KindKey, 0, 0x137, 0, 0};  // once a text block
        w.image->Record(3, 0x15) = {KindMedia, 0, 6, 0, 0};
        SetKeyPath(w, 0 * 512 + 0x30, u"C:\\Programs\\calc.exe");
        SetKeyPath(w, 2 * 512 + 0x14, u"stale text");
        SetKeyPath(w, 2 * 512 + 0x13, u"Hello, \u4e16\u754c");
        w.macros.resize(2);
        for (int i = 0; i < 2; ++i) {
            MacroRecord& m = w.macros[static_cast<std::size_t>(i)];
            m.macroId = static_cast<uint16_t>(i + 1);
            m.playCount = static_cast<uint8_t>(3 + i);
            SetMacroName(m, i == 0 ? u"first" : u"second");
            m.stepCount = static_cast<uint16_t>(10 * (i + 1));
            for (int s = 0; s < m.stepCount; ++s) m.steps[s] = {static_cast<uint32_t>(s * 7), 0x1E, uint16_t(s & 1)};
        }
    }

    std::vector<uint8_t> SavedBytes() {
        FillWorkingSet();
        const fs::path path = dir / "valid.fwc";
        EXPECT_EQ(SaveImageFile(sets, path, true), 1);
        return ReadBytes(path);
    }

    test::TempFolder folder;
    const fs::path& dir = folder.Path();
    ConfigSets sets;
    test::RecordingPrompt prompt;
    test::TableTexts texts = test::ConfigTexts();
};

TEST_F(ImageFileTest, SavingANewSetWritesTheImageAlone) {
    CreateDefaultImage(sets);
    const fs::path path = dir / "empty.fwc";
    ASSERT_EQ(SaveImageFile(sets, path, true), 1);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), kImageSize);
    EXPECT_EQ(ParseImageHeader(std::span<const uint8_t, 32>(bytes.data(), 32)).totalSize, 0x8040u);
    EXPECT_TRUE(SameBytes(bytes.data(), NewDefaultImage().get(), kImageSize));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a temporary file was left beside empty.fwc";

    ASSERT_EQ(CreateImageFile(dir / "created.fwc"), 1);
    EXPECT_EQ(ReadBytes(dir / "created.fwc"), bytes);
}

TEST_F(ImageFileTest, SaveThenLoadRoundTrips) {
    FillWorkingSet();
    const fs::path path = dir / "profile.fwc";
    ASSERT_EQ(SaveImageFile(sets, path, true), 1);
    const ConfigurationSet& saved = sets.WorkingConfig;
    // The stale string still counts in the area, so the file keeps its slack.
    const uint32_t areaSize = saved.keyPathTotal;
    EXPECT_EQ(areaSize, (20u + 1) * 2 + (10u + 1) * 2 + (9u + 1) * 2);
    EXPECT_EQ(fs::file_size(path), kImageSize + 2 * kMacroRecordSize + areaSize);
    EXPECT_EQ(CheckImageFile(path, prompt, texts), 1);

    ConfigSets loaded;
    ASSERT_EQ(LoadImageFile(loaded, path), 1);
    const ConfigurationSet& l = loaded.WorkingConfig;
    EXPECT_TRUE(SameBytes(l.image.get(), saved.image.get(), kImageSize));
    EXPECT_EQ(l.image->Record(0, 0x30).value, 0u);
    EXPECT_EQ(l.image->Record(2, 0x13).value, 42u);
    ASSERT_EQ(l.macros.size(), 2u);
    EXPECT_TRUE(SameBytes(l.macros.data(), saved.macros.data(), 2 * kMacroRecordSize));
    EXPECT_EQ(l.keyPaths[0x30].text, u"C:\\Programs\\calc.exe");
    EXPECT_EQ(l.keyPaths[2 * 512 + 0x13].text, u"Hello, \u4e16\u754c");
    EXPECT_EQ(l.keyPaths[2 * 512 + 0x14].length, 0u);  // skipped: its record is no longer a string kind
    EXPECT_EQ(l.keyPathTotal, (20u + 1) * 2 + (9u + 1) * 2);

    // Saving the loaded set gives the same file except for the dropped slack.
    ASSERT_EQ(SaveImageFile(loaded, dir / "again.fwc", false), 1);
    const std::vector<uint8_t> first = ReadBytes(path);
    const std::vector<uint8_t> again = ReadBytes(dir / "again.fwc");
    ASSERT_EQ(again.size(), first.size() - 22);
    EXPECT_TRUE(SameBytes(again.data() + 32, first.data() + 32, kImageSize - 32 + 2 * kMacroRecordSize));
}

TEST_F(ImageFileTest, AFailedSaveLeavesThePreviousFile) {
    FillWorkingSet();
    const fs::path path = dir / "keep.fwc";
    ASSERT_EQ(CreateImageFile(path), 1);
    const std::vector<uint8_t> before = ReadBytes(path);
    {
        const test::FileSizeLimit limit(1024);  // the disk fills up part-way through each write
        EXPECT_EQ(SaveImageFile(sets, path, true), 0);
        EXPECT_EQ(CreateImageFile(path), 0);
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(SaveImageFile(sets, dir / "missing" / "x.fwc", true), 0);
    ConfigSets noImage;
    EXPECT_EQ(SaveImageFile(noImage, dir / "none.fwc", true), 0);
    EXPECT_FALSE(fs::exists(dir / "none.fwc"));
}

// Header fields to damage, each with the checksum recomputed so that only the field itself is wrong.
struct HeaderDamage {
    const char* what;
    std::size_t at;
    uint8_t value;
    bool fixChecksum;
};

TEST_F(ImageFileTest, CheckRefusesDamagedHeaders) {
    const std::vector<uint8_t> valid = SavedBytes();
    const HeaderDamage damages[] = {
        {"magic", 0x00, 0x47, true},    {"header size", 0x02, 0x21, true}, {"format A", 0x04, 0x04, true},
        {"format B", 0x06, 0x02, true}, {"total size", 0x08, 0x00, true},  {"key record count", 0x0D, 0x09, true},
        {"flag 2", 0x1E, 0x02, true},   {"checksum", 0x1F, 0x00, false},   {"one header byte", 0x10, 0x00, false},
    };
    for (const HeaderDamage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = valid;
        bytes[d.at] = d.value;
        if (d.fixChecksum) bytes[0x1F] = HeaderChecksum(std::span<const uint8_t, 32>(bytes.data(), 32));
        const fs::path path = dir / "damaged.fwc";
        WriteBytes(path, bytes);
        prompt.messages.clear();
        EXPECT_EQ(CheckImageFile(path, prompt, texts), 0);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Not a configuration file: " + path.string());
    }
    // 101 macros, with a total size and checksum that agree with it.
    std::vector<uint8_t> many = valid;
    ConfigImage header;
    FillImageHeader(header, 101, 0, 0);
    std::copy(header.header.begin(), header.header.end(), many.begin());
    many.resize(kImageSize + 101 * kMacroRecordSize);
    WriteBytes(dir / "many.fwc", many);
    EXPECT_EQ(CheckImageFile(dir / "many.fwc", prompt, texts), 0);
    many[0x0E] = 100;
    many[0x08] = static_cast<uint8_t>(ImageTotalSize(100, 0));
    many[0x09] = static_cast<uint8_t>(ImageTotalSize(100, 0) >> 8);
    many[0x0A] = static_cast<uint8_t>(ImageTotalSize(100, 0) >> 16);
    many[0x1F] = HeaderChecksum(std::span<const uint8_t, 32>(many.data(), 32));
    WriteBytes(dir / "many.fwc", many);
    EXPECT_EQ(CheckImageFile(dir / "many.fwc", prompt, texts), 1);
}

TEST_F(ImageFileTest, CheckOfMissingShortAndUnreadableFiles) {
    const std::vector<uint8_t> valid = SavedBytes();
    prompt.messages.clear();
    EXPECT_EQ(CheckImageFile(dir / "nothing.fwc", prompt, texts), 0);
    EXPECT_EQ(CheckImageFile(dir, prompt, texts), -2);  // a folder cannot be read as a file
    EXPECT_TRUE(prompt.messages.empty());
    for (const std::size_t cut : {std::size_t{0}, std::size_t{31}, kImageSize - 1}) {
        WriteBytes(dir / "short.fwc", std::span(valid).first(cut));
        EXPECT_EQ(CheckImageFile(dir / "short.fwc", prompt, texts), 0) << cut;
    }
    EXPECT_TRUE(prompt.messages.empty());  // too short for an image: no message
    // Shorter than its header says: not well-formed, with the message.
    WriteBytes(dir / "short.fwc", std::span(valid).first(valid.size() - 1));
    EXPECT_EQ(CheckImageFile(dir / "short.fwc", prompt, texts), 0);
    EXPECT_EQ(prompt.messages.size(), 1u);
    for (std::size_t cut = 32; cut < valid.size(); ++cut) {
        ASSERT_FALSE(ImageHeaderWellFormed(std::span<const uint8_t, 32>(valid.data(), 32), cut)) << cut;
    }
    EXPECT_TRUE(ImageHeaderWellFormed(std::span<const uint8_t, 32>(valid.data(), 32), valid.size()));
}

TEST_F(ImageFileTest, EveryTruncationIsRefusedAndLeavesTheDefaultImage) {
    // One macro and one string: the smallest file with every part.
    FillWorkingSet();
    sets.WorkingConfig.macros.resize(1);
    ClearKeyPath(sets.WorkingConfig, 0x30);
    ClearKeyPath(sets.WorkingConfig, 2 * 512 + 0x14);
    ASSERT_EQ(SaveImageFile(sets, dir / "small.fwc", true), 1);
    const std::vector<uint8_t> valid = ReadBytes(dir / "small.fwc");
    ASSERT_EQ(valid.size(), kImageSize + kMacroRecordSize + 20);
    const auto fresh = NewDefaultImage();
    ConfigurationSet set;
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        ASSERT_EQ(LoadImageBytes(set, valid), 1);  // each cut replaces a fully loaded set
        ASSERT_EQ(LoadImageBytes(set, std::span(valid).first(cut)), 0) << cut;
        ASSERT_TRUE(set.image) << cut;
        ASSERT_TRUE(set.macros.empty() && set.keyPathTotal == 0) << cut;
        ASSERT_EQ(set.image->header, fresh->header) << cut;
        ASSERT_EQ(set.image->Record(2, 0x13).kind, KindDefault) << cut;
    }
    ConfigurationSet whole;
    EXPECT_EQ(LoadImageBytes(whole, valid), 1);
    // The same through files, at the boundaries of the parts.
    for (const std::size_t cut :
         {std::size_t{0}, kImageSize - 1, kImageSize, kImageSize + kMacroRecordSize, valid.size() - 1}) {
        WriteBytes(dir / "cut.fwc", std::span(valid).first(cut));
        ASSERT_EQ(LoadImageFile(sets, dir / "cut.fwc"), 0) << cut;
        EXPECT_TRUE(IsFallback(sets.WorkingConfig)) << cut;
    }
    EXPECT_EQ(LoadImageFile(sets, dir / "nothing.fwc"), 0);
    EXPECT_TRUE(IsFallback(sets.WorkingConfig));
}

// Writes a one-string file whose text record points at offset, with the given area bytes.
std::vector<uint8_t> FileWithString(uint32_t offset, std::vector<uint8_t> area, uint16_t kind = KindText) {
    auto image = NewDefaultImage();
    image->Record(1, 7) = {kind, 0, offset, 0, 0};
    FillImageHeader(*image, 0, static_cast<uint32_t>(area.size()), 0);
    std::vector<uint8_t> bytes(kImageSize + area.size());
    std::memcpy(bytes.data(), image.get(), kImageSize);
    if (!area.empty()) std::memcpy(bytes.data() + kImageSize, area.data(), area.size());
    return bytes;
}

TEST_F(ImageFileTest, StringsAreReadOnlyInsideTheArea) {
    struct Case {
        const char* what;
        uint32_t offset;
        std::vector<uint8_t> area;
        std::u16string text;
    } cases[] = {
        {"plain", 0, {'h', 0, 'i', 0, 0, 0}, u"hi"},
        {"odd offset rounds down", 3, {'a', 0, 'b', 0, 'c', 0, 0, 0}, u"bc"},
        {"offset outside the area", 8, {'a', 0, 0, 0}, u""},
        {"offset far outside", 0xFFFFFFF0u, {'a', 0, 0, 0}, u""},
        {"no terminator", 0, {'a', 0, 'b', 0}, u""},
        {"half a character at the end", 0, {'a', 0, 'b'}, u""},
        {"empty area", 0, {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigurationSet set;
        ASSERT_EQ(LoadImageBytes(set, FileWithString(c.offset, c.area)), 1);
        EXPECT_EQ(set.keyPaths[512 + 7].text, c.text);
        EXPECT_EQ(set.keyPaths[512 + 7].length, (c.text.size() + 1) * 2);
        EXPECT_EQ(set.keyPathTotal, (c.text.size() + 1) * 2);
    }
    ConfigurationSet other;
    ASSERT_EQ(LoadImageBytes(other, FileWithString(0, {'h', 0, 0, 0}, KindKey)), 1);
    EXPECT_EQ(other.keyPathTotal, 0u);  // only program and text records carry strings
}

// A file whose string area holds one string of `characters` characters, pointed at by the text record of
// FileWithString (entry 519) and by the given records of kind text (at the given offsets).
std::vector<uint8_t> FileWithSharedString(std::size_t characters, std::span<const std::pair<int, uint32_t>> records) {
    std::vector<uint8_t> area((characters + 1) * 2, 0);
    for (std::size_t i = 0; i < characters; ++i) area[2 * i] = static_cast<uint8_t>('a' + i % 26);
    std::vector<uint8_t> bytes = FileWithString(0, area);
    ConfigImage image;
    std::memcpy(&image, bytes.data(), kImageSize);
    for (const auto& [index, offset] : records)
        image.keyTable[static_cast<std::size_t>(index)] = {KindText, 0, offset, 0, 0};
    std::memcpy(bytes.data(), &image, kImageSize);
    return bytes;
}

TEST_F(ImageFileTest, AFileCannotMakeTheProgramHoldManyCopiesOfOneString) {
    // Every key record points at one 32 767-character string: loading it as it stands would hold 2 048 copies
    // (128 MiB from a 96 KiB file). The file is refused and the set gets the default image.
    std::vector<std::pair<int, uint32_t>> all;
    for (int i = 0; i < kKeyRecordTotal; ++i) all.emplace_back(i, 0);
    const std::vector<uint8_t> crafted = FileWithSharedString(32767, all);
    ConfigurationSet set;
    EXPECT_EQ(LoadImageBytes(set, crafted), 0);
    EXPECT_TRUE(IsFallback(set));
    const fs::path path = dir / "crafted.fwc";
    WriteBytes(path, crafted);
    EXPECT_EQ(LoadImageFile(sets, path), 0);
    EXPECT_TRUE(IsFallback(sets.WorkingConfig));

    // The limit lies at kMaxStringBytesPerFileByte times the file's size: with 999-character strings (2 000
    // bytes each) in a 34 832-byte file, 34 copies load and 35 are refused.
    std::vector<std::pair<int, uint32_t>> records;
    for (int i = 0; i < 33; ++i) records.emplace_back(i * 50, 0);
    ASSERT_EQ(FileWithSharedString(999, records).size() * kMaxStringBytesPerFileByte, 34u * 2000 + 1664);
    ASSERT_EQ(LoadImageBytes(set, FileWithSharedString(999, records)), 1);
    EXPECT_EQ(set.keyPathTotal, 34u * 2000);
    EXPECT_EQ(set.keyPaths[32 * 50].text.size(), 999u);
    records.emplace_back(2047, 0);
    EXPECT_EQ(LoadImageBytes(set, FileWithSharedString(999, records)), 0);
    EXPECT_TRUE(IsFallback(set));
    // Records sharing a short string, and strings outside the area that load as empty, load as before.
    const std::pair<int, uint32_t> few[] = {{3, 0}, {9, 0}, {12, 0x1000}, {2000, 12}};
    ASSERT_EQ(LoadImageBytes(set, FileWithSharedString(10, few)), 1);
    EXPECT_EQ(set.keyPaths[9].text, u"abcdefghij");
    EXPECT_EQ(set.keyPaths[12].length, 2u);
    EXPECT_EQ(set.keyPaths[2000].text, u"ghij");
    EXPECT_EQ(set.keyPathTotal, 3 * 22u + 2u + 10u);
}

TEST_F(ImageFileTest, StringsTooLargeForAHeaderAreNotSavedInPart) {
    // The string total is counted in 64 bits: a total a file's 32-bit size field cannot state refuses the save,
    // where a 32-bit count would have wrapped to a small area and dropped the strings that no longer fit.
    FillWorkingSet();
    ConfigurationSet& w = sets.WorkingConfig;
    w.macros.clear();
    w.keyPathTotal = 0xFFFFFFFFull - kImageSize;
    EXPECT_TRUE(FitsImageHeader(w));
    w.macros.resize(1);
    EXPECT_FALSE(FitsImageHeader(w));
    w.macros.clear();
    w.keyPathTotal = 0x100000000ull + 84;  // a 32-bit count would read 84, the size of the set's strings
    EXPECT_EQ(SaveImageFile(sets, dir / "huge.fwc", true), 0);
    EXPECT_FALSE(fs::exists(dir / "huge.fwc"));
}

TEST_F(ImageFileTest, LoadRefusesMoreThanAHundredMacros) {
    std::vector<uint8_t> bytes(kImageSize + 101 * kMacroRecordSize, 0);
    auto image = NewDefaultImage();
    FillImageHeader(*image, 101, 0, 0);
    std::memcpy(bytes.data(), image.get(), kImageSize);
    ConfigurationSet set;
    EXPECT_EQ(LoadImageBytes(set, bytes), 0);
    EXPECT_TRUE(IsFallback(set));
}

TEST_F(ImageFileTest, LoadKeepsWhatALenientReaderAccepts) {
    // Flag 1 and a damaged magic load as they stand; callers check outside files first.
    std::vector<uint8_t> bytes = FileWithString(0, {'x', 0, 0, 0});
    bytes[0x1E] = 1;
    bytes[0] = 0;
    ConfigurationSet set;
    ASSERT_EQ(LoadImageBytes(set, bytes), 1);
    EXPECT_EQ(set.image->header[0x1E], 1);
    EXPECT_EQ(set.keyPaths[512 + 7].text, u"x");
}

}  // namespace
}  // namespace tessel
