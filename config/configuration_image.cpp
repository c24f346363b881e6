#include "config/configuration_image.h"

#include <algorithm>
#include <cstring>

namespace tessel {

namespace {

// The layout header a new image carries: its tag, the size of the layout header plus the key table, the block
// shape (4 blocks of 512 records), the keyboard's identity and a format word. Never read back.
constexpr std::array<uint32_t, 8> kLayoutWords{0x0020484B, 0x00008020, 0x02000004, 0, 0x672E0C45, 0x000E1C4F, 0, 0};

constexpr uint16_t kGKeyIdentityBankA = 0x0301;
constexpr uint16_t kGKeyIdentityBankB = 0x1301;

uint16_t Read16(std::span<const uint8_t, kImageHeaderSize> h, std::size_t at) {
    return static_cast<uint16_t>(h[at] | (h[at + 1] << 8));
}

uint32_t Read32(std::span<const uint8_t, kImageHeaderSize> h, std::size_t at) {
    return static_cast<uint32_t>(h[at]) | (static_cast<uint32_t>(h[at + 1]) << 8) |
           (static_cast<uint32_t>(h[at + 2]) << 16) | (static_cast<uint32_t>(h[at + 3]) << 24);
}

void Write16(std::array<uint8_t, kImageHeaderSize>& h, std::size_t at, uint16_t v) {
    h[at] = static_cast<uint8_t>(v);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Write32(std::array<uint8_t, kImageHeaderSize>& h, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void SetGKeyIdentities(std::span<KeyRecord, kRecordsPerBlock> block) {
    for (int slot = 0; slot < kGKeySlotCount; ++slot) block[kGKeyRecordFirst + slot].aux = GKeyIdentity(slot);
}

}  // namespace

uint64_t ImageTotalSize(uint32_t macroCount, uint32_t stringAreaSize) {
    return uint64_t{macroCount} * kMacroRecordSize + stringAreaSize + kImageSize;
}

uint8_t HeaderChecksum(std::span<const uint8_t, kImageHeaderSize> header) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kHeaderChecksum; ++i) sum += header[i];
    return static_cast<uint8_t>(sum);
}

ImageHeader ParseImageHeader(std::span<const uint8_t, kImageHeaderSize> h) {
    ImageHeader f;
    f.magic = Read16(h, kHeaderMagic);
    f.headerSize = Read16(h, kHeaderSizeField);
    f.formatA = Read16(h, kHeaderFormatA);
    f.formatB = Read16(h, kHeaderFormatB);
    f.totalSize = Read32(h, kHeaderTotalSize);
    f.keyRecordCount = Read16(h, kHeaderKeyRecordCount);
    f.macroCount = Read16(h, kHeaderMacroCount);
    f.stringAreaSize = Read32(h, kHeaderStringAreaSize);
    f.flag = h[kHeaderFlag];
    f.checksum = h[kHeaderChecksum];
    return f;
}

void FillImageHeader(ConfigImage& image, uint16_t macroCount, uint32_t stringAreaSize, uint8_t flag) {
    auto& h = image.header;
    h.fill(0);
    Write16(h, kHeaderMagic, kImageMagic);
    Write16(h, kHeaderSizeField, kImageHeaderSizeValue);
    Write16(h, kHeaderFormatA, kImageFormatA);
    Write16(h, kHeaderFormatB, kImageFormatB);
    Write32(h, kHeaderTotalSize, static_cast<uint32_t>(ImageTotalSize(macroCount, stringAreaSize)));
    Write16(h, kHeaderKeyRecordCount, kImageKeyRecordCount);
    Write16(h, kHeaderMacroCount, macroCount);
    Write32(h, kHeaderStringAreaSize, stringAreaSize);
    h[kHeaderFlag] = flag;
    h[kHeaderChecksum] = HeaderChecksum(h);
}

void FillLayoutHeader(ConfigImage& image) { image.layoutHeader = kLayoutWords; }

uint16_t GKeyIdentity(int slot) {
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
    int n = 0;
    while (n < kMaxMacroNameLength && macro.name[n] != u'\0') ++n;
    return n;
}

std::u16string_view MacroName(const MacroRecord& macro) {
    return std::u16string_view(macro.name, static_cast<std::size_t>(MacroNameLength(macro)));
}

void SetMacroName(MacroRecord& macro, std::u16string_view name) {
    const std::size_t n = std::min<std::size_t>(name.size(), kMaxMacroNameLength);
    std::fill(std::begin(macro.name), std::end(macro.name), u'\0');
    std::copy_n(name.begin(), n, macro.name);
}

int MacroStepCount(const MacroRecord& macro) { return std::min<int>(macro.stepCount, kMaxMacroSteps); }

}  // namespace tessel
