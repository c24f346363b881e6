/*
 * Builds and reads the fixed-layout parts of a configuration image and gives bounded access to
 * macro names and steps. A new image is assembled from a header, a constant layout header and a
 * key table whose records are zero except for the G-key identities. Header writing and header
 * checking share the same size and checksum functions, so both sides agree on the arithmetic.
 */
#include "config/configuration_image.h"

#include <algorithm>
#include <cstring>

#include "abi/byte_order.h"

namespace tessel {

namespace {

// The layout header a new image carries: its tag, the size of the layout header plus the key table, the block
// shape (4 blocks of 512 records), the keyboard's identity and a format word. Never read back.
constexpr std::array<uint32_t, 8> kLayoutWords{0x0020484B, 0x00008020, 0x02000004, 0, 0x672E0C45, 0x000E1C4F, 0, 0};

constexpr uint16_t kGKeyIdentityBankA = 0x0301;
constexpr uint16_t kGKeyIdentityBankB = 0x1301;

void SetGKeyIdentities(std::span<KeyRecord, kRecordsPerBlock> block) {
    for (int slot = 0; slot < kGKeySlotCount; ++slot) block[kGKeyRecordFirst + slot].aux = GKeyIdentity(slot);
}

}  // namespace

uint64_t ImageTotalSize(uint32_t macroCount, uint64_t stringAreaSize) {
    // The count is widened before multiplying. Two macros and 10 string bytes give 33024 + 10 +
    // 32832 = 65866.
    return uint64_t{macroCount} * kMacroRecordSize + stringAreaSize + kImageSize;
}

uint8_t HeaderChecksum(std::span<const uint8_t, kImageHeaderSize> header) {
    unsigned sum = 0;
    // Stops before the checksum byte itself, so the result is the same whether that byte is still
    // zero or already filled in.
    for (std::size_t i = 0; i < kHeaderChecksum; ++i) sum += header[i];
    return static_cast<uint8_t>(sum);
}

ImageHeader ParseImageHeader(std::span<const uint8_t, kImageHeaderSize> h) {
    ImageHeader f;
    f.magic = ReadLe16(h, kHeaderMagic);
    f.headerSize = ReadLe16(h, kHeaderSizeField);
    f.formatA = ReadLe16(h, kHeaderFormatA);
    f.formatB = ReadLe16(h, kHeaderFormatB);
    f.totalSize = ReadLe32(h, kHeaderTotalSize);
    f.keyRecordCount = ReadLe16(h, kHeaderKeyRecordCount);
    f.macroCount = ReadLe16(h, kHeaderMacroCount);
    f.stringAreaSize = ReadLe32(h, kHeaderStringAreaSize);
    f.flag = h[kHeaderFlag];
    f.checksum = h[kHeaderChecksum];
    return f;
}

void FillImageHeader(ConfigImage& image, uint16_t macroCount, uint32_t stringAreaSize, uint8_t flag) {
    auto& h = image.header;
    // Bytes 0x14..0x1D belong to no named field but count in the checksum, so they need a fixed
    // value.
    h.fill(0);
    WriteLe16(h, kHeaderMagic, kImageMagic);
    WriteLe16(h, kHeaderSizeField, kImageHeaderSizeValue);
    WriteLe16(h, kHeaderFormatA, kImageFormatA);
    WriteLe16(h, kHeaderFormatB, kImageFormatB);
    // The cast drops anything above 32 bits; callers passing a set's sizes check FitsImageHeader
    // first.
    WriteLe32(h, kHeaderTotalSize, static_cast<uint32_t>(ImageTotalSize(macroCount, stringAreaSize)));
    WriteLe16(h, kHeaderKeyRecordCount, kImageKeyRecordCount);
    WriteLe16(h, kHeaderMacroCount, macroCount);
    WriteLe32(h, kHeaderStringAreaSize, stringAreaSize);
    h[kHeaderFlag] = flag;
    // Has to come last, because it sums all the fields written above.
    h[kHeaderChecksum] = HeaderChecksum(h);
}

void FillLayoutHeader(ConfigImage& image) { image.layoutHeader = kLayoutWords; }

uint16_t GKeyIdentity(int slot) {
    // Slot 8 gives 0x0301 + 8 = 0x0309; slot 9 starts the second bank at 0x1301, and slot 17 gives
    // 0x1309.
    return static_cast<uint16_t>(slot < kGKeysPerBank ? kGKeyIdentityBankA + slot
                                                      : kGKeyIdentityBankB + (slot - kGKeysPerBank));
}

void ResetKeyTable(std::span<KeyRecord, kKeyRecordTotal> keyTable) {
    std::fill(keyTable.begin(), keyTable.end(), KeyRecord{});
    SetGKeyIdentities(keyTable.first<kRecordsPerBlock>());
}

void ResetProfileBlock(std::span<KeyRecord, kRecordsPerBlock> block) {
    std::fill(block.begin(), block.end(), KeyRecord{});
    SetGKeyIdentities(block);
}

std::unique_ptr<ConfigImage> NewDefaultImage() {
    auto image = std::make_unique<ConfigImage>();
    FillImageHeader(*image, 0, 0, 0);
    FillLayoutHeader(*image);
    ResetKeyTable(image->keyTable);
    return image;
}

int MacroNameLength(const MacroRecord& macro) {
    // The bound matters for records read from a file, whose name field may hold no terminator;
    // such a name counts as 249 characters.
    int n = 0;
    while (n < kMaxMacroNameLength && macro.name[n] != u'\0') ++n;
    return n;
}

std::u16string_view MacroName(const MacroRecord& macro) {
    return std::u16string_view(macro.name, static_cast<std::size_t>(MacroNameLength(macro)));
}

void SetMacroName(MacroRecord& macro, std::u16string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), kMaxMacroNameLength);
    // Clearing the whole field removes the tail of a longer old name and leaves a terminator even
    // after a full 249-character copy.
    std::fill(std::begin(macro.name), std::end(macro.name), u'\0');
    std::copy_n(name.begin(), n, macro.name);
}

int MacroStepCount(const MacroRecord& macro) { return std::min<int>(macro.stepCount, kMaxMacroSteps); }

}  // namespace tessel
