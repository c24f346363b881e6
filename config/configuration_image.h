// The configuration image: a fixed-size buffer with a header, a layout header and the key table of four
// profile blocks; and the macro record and step. These bytes are the file form (image_file.h), so every
// structure here has its exact stored size and offsets; numbers are little-endian like the host.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tessel {

static_assert(std::endian::native == std::endian::little, "the image's byte form is the host's");

inline constexpr int kProfileBlockCount = 4;  // blocks 0..2: the keyboard's profiles; 3 carried along
inline constexpr int kRecordsPerBlock = 512;
inline constexpr int kKeyRecordTotal = kProfileBlockCount * kRecordsPerBlock;  // 2048
inline constexpr int kKeyRecordsPerBlockForKeys = 256;                         // records 0..255 belong to keys
inline constexpr int kGKeyRecordFirst = 256;                                   // records 256..273: the 18 G-key slots
inline constexpr int kGKeySlotCount = 18;
inline constexpr int kGKeysPerBank = 9;

inline constexpr std::size_t kImageSize = 32832;  // 0x8040
inline constexpr std::size_t kImageHeaderSize = 32;
inline constexpr std::size_t kMacroRecordSize = 16512;  // 0x4080
inline constexpr int kMaxMacros = 100;
inline constexpr int kMaxMacroSteps = 2000;
inline constexpr int kMacroNameChars = 250;      // the name field, terminator included
inline constexpr int kMaxMacroNameLength = 249;  // characters before the terminator

// Header fields.
inline constexpr uint16_t kImageMagic = 0x4446;
inline constexpr uint16_t kImageHeaderSizeValue = 0x0020;
inline constexpr uint16_t kImageFormatA = 3;
inline constexpr uint16_t kImageFormatB = 1;
inline constexpr uint16_t kImageKeyRecordCount = 0x0800;

// Header byte offsets.
inline constexpr std::size_t kHeaderMagic = 0x00;
inline constexpr std::size_t kHeaderSizeField = 0x02;
inline constexpr std::size_t kHeaderFormatA = 0x04;
inline constexpr std::size_t kHeaderFormatB = 0x06;
inline constexpr std::size_t kHeaderTotalSize = 0x08;
inline constexpr std::size_t kHeaderKeyRecordCount = 0x0C;
inline constexpr std::size_t kHeaderMacroCount = 0x0E;
inline constexpr std::size_t kHeaderStringAreaSize = 0x10;
inline constexpr std::size_t kHeaderFlag = 0x1E;
inline constexpr std::size_t kHeaderChecksum = 0x1F;

// What a key does: the kind field of a key record.
enum KeyFunctionKind : uint16_t {
    KindDefault = 0,
    KindDisabled = 1,
    KindKey = 2,      // value: key code to send
    KindProgram = 3,  // value: string offset in files; the string is the record's key path
    KindMacro = 4,    // value: macro id; aux: play count
    KindStopMacro = 5,
    KindText = 6,      // value: string offset in files; the string is the record's key path
    KindMedia = 7,     // value: index into MediaFunctionList
    KindFunction = 8,  // value: device function index 0..10
};

struct KeyRecord {
    uint16_t kind = 0;
    uint16_t aux = 0;  // G-key identity on G-key records; play count of a macro assignment
    uint32_t value = 0;
    uint32_t switchFlag = 0;  // switch-mode flag of the key
    uint32_t reserved = 0;

    bool operator==(const KeyRecord&) const = default;
};
static_assert(sizeof(KeyRecord) == 16);

struct MacroStep {
    uint32_t delay = 0;  // milliseconds after this step, before the next one
    uint16_t keyCode = 0;
    uint16_t action = 0;  // 0 press, 1 release
};
static_assert(sizeof(MacroStep) == 8);

inline constexpr uint16_t kActionPress = 0;
inline constexpr uint16_t kActionRelease = 1;

struct MacroRecord {
    char16_t name[kMacroNameChars] = {};  // zero-terminated
    uint8_t playCount = 1;                // 1..255
    uint8_t reserved0 = 0;
    uint16_t isNew = 0;  // 1 while created in an editor and not yet applied
    uint16_t reserved1 = 0;
    uint16_t macroId = 0;    // 1..100, unique within the set
    uint16_t stepCount = 0;  // 0..2000
    uint16_t reserved2 = 0;
    MacroStep steps[kMaxMacroSteps] = {};
};
static_assert(sizeof(MacroRecord) == kMacroRecordSize);
static_assert(offsetof(MacroRecord, playCount) == 500 && offsetof(MacroRecord, isNew) == 502 &&
              offsetof(MacroRecord, macroId) == 506 && offsetof(MacroRecord, stepCount) == 508 &&
              offsetof(MacroRecord, steps) == 512);

// The image buffer.
struct ConfigImage {
    std::array<uint8_t, kImageHeaderSize> header{};
    std::array<uint32_t, 8> layoutHeader{};
    std::array<KeyRecord, kKeyRecordTotal> keyTable{};

    KeyRecord& Record(int block, int record) {
        return keyTable[static_cast<std::size_t>(block * kRecordsPerBlock + record)];
    }
    const KeyRecord& Record(int block, int record) const {
        return keyTable[static_cast<std::size_t>(block * kRecordsPerBlock + record)];
    }
    std::span<KeyRecord, kRecordsPerBlock> Block(int block) {
        return std::span<KeyRecord, kRecordsPerBlock>(keyTable.data() + block * kRecordsPerBlock, kRecordsPerBlock);
    }
    std::span<const KeyRecord, kRecordsPerBlock> Block(int block) const {
        return std::span<const KeyRecord, kRecordsPerBlock>(keyTable.data() + block * kRecordsPerBlock,
                                                            kRecordsPerBlock);
    }
};
static_assert(sizeof(ConfigImage) == kImageSize);

// The header fields as stored in the first 32 bytes.
struct ImageHeader {
    uint16_t magic = 0;
    uint16_t headerSize = 0;
    uint16_t formatA = 0;
    uint16_t formatB = 0;
    uint32_t totalSize = 0;
    uint16_t keyRecordCount = 0;
    uint16_t macroCount = 0;
    uint32_t stringAreaSize = 0;
    uint8_t flag = 0;
    uint8_t checksum = 0;
};

// totalSize of an image file with this many macros and string bytes (counted in 64 bits, so a total too large
// for the header's 32-bit field shows as such).
uint64_t ImageTotalSize(uint32_t macroCount, uint64_t stringAreaSize);
// Sum of header bytes 0x00..0x1E, modulo 256.
uint8_t HeaderChecksum(std::span<const uint8_t, kImageHeaderSize> header);
ImageHeader ParseImageHeader(std::span<const uint8_t, kImageHeaderSize> header);

// Writes every header field and the checksum.
void FillImageHeader(ConfigImage& image, uint16_t macroCount, uint32_t stringAreaSize, uint8_t flag);
// Writes the layout header words a new image carries.
void FillLayoutHeader(ConfigImage& image);

// Zeroes all 2048 records and gives records 256..273 of block 0 their G-key identities.
void ResetKeyTable(std::span<KeyRecord, kKeyRecordTotal> keyTable);
// Zeroes one block's 512 records and gives its records 256..273 their G-key identities.
void ResetProfileBlock(std::span<KeyRecord, kRecordsPerBlock> block);
// G-key identity of G-key slot 0..17: 0x0301..0x0309, then 0x1301..0x1309.
uint16_t GKeyIdentity(int slot);

// A new image: header with no macros, no strings and flag 0; the layout header; a reset key table.
std::unique_ptr<ConfigImage> NewDefaultImage();

// Name handling: the length before the terminator (at most 249), the name as a view, and storing a name cut
// to 249 characters.
int MacroNameLength(const MacroRecord& macro);
std::u16string_view MacroName(const MacroRecord& macro);
void SetMacroName(MacroRecord& macro, std::u16string_view name);
// The step count, bounded by the step array (a loaded file may claim more).
int MacroStepCount(const MacroRecord& macro);

}  // namespace tessel
