/*
 * Saves the working configuration as an image file, loads one back, and checks a file's header
 * before use. The stored order is image, macros, string area, and loading reads the three in that
 * same order through a ByteSource, so files and memory share one parser. Saving turns each
 * record's string into an offset within the area; loading follows the offsets and gives each
 * record its own copy. A load that fails replaces the set's contents with the default image, no
 * macros and no strings, and returns 0.
 */
#include "config/image_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "abi/byte_order.h"
#include "base/safe_file_write.h"
#include "config/text_format.h"

namespace tessel {

namespace {

// Where bytes of an image file come from: a file, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes; false when fewer are there.
    virtual bool Read(void* destination, std::size_t n) = 0;
};

class FileSource final : public ByteSource {
public:
    FileSource(std::ifstream& in, uint64_t size) : in_(in), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(void* destination, std::size_t n) override {
        if (n == 0) return true;
        // A short read shows in gcount, which is compared with the full request.
        in_.read(static_cast<char*>(destination), static_cast<std::streamsize>(n));
        return in_.gcount() == static_cast<std::streamsize>(n);
    }

private:
    std::ifstream& in_;
    uint64_t size_;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(void* destination, std::size_t n) override {
        // Subtracting avoids the overflow that at_ + n could have; at_ never passes the end, since
        // it moves only after this test.
        if (n > bytes_.size() - at_) return false;
        if (n != 0) std::memcpy(destination, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A string of the area: where its characters start and how many there are before the terminator.
struct AreaString {
    std::size_t start = 0;
    std::size_t characters = 0;
};

// The string at offset (rounded down to even) of the area, up to its terminator; empty when the offset lies
// outside the area or no terminator follows inside it.
AreaString FindString(std::span<const uint8_t> area, uint32_t offset) {
    // An offset of 7 is read as 6.
    const std::size_t start = offset & ~uint32_t{1};
    // Both bytes of a character have to lie inside the area, so an odd last byte is never read.
    for (std::size_t at = start; at + 1 < area.size(); at += 2) {
        if (ReadLe16(area, at) == 0) return {start, (at - start) / sizeof(char16_t)};
    }
    return {};
}

std::u16string TextOf(std::span<const uint8_t> area, const AreaString& found) {
    std::u16string text(found.characters, u'\0');
    for (std::size_t i = 0; i < found.characters; ++i) {
        text[i] = static_cast<char16_t>(ReadLe16(area, found.start + i * sizeof(char16_t)));
    }
    return text;
}

// Gives every record of a string kind its own copy of its string from the area, as long as the copies together
// stay within budget bytes (counted in 64 bits); false, part-way, when they would not.
bool LoadStrings(const ConfigImage& image, std::span<const uint8_t> area, uint64_t budget, ConfigurationSet& out) {
    // Several records may point at the same offset, so the copies can outgrow the area: 2048
    // records sharing one string of 1000 characters need 2048 x 2002 = 4100096 bytes. The running
    // sum is tested before each copy is stored, which keeps a small file from claiming that much
    // memory unless the budget allows it.
    uint64_t held = 0;
    for (int i = 0; i < kKeyRecordTotal; ++i) {
        const KeyRecord& record = image.keyTable[static_cast<std::size_t>(i)];
        if (!CarriesString(record.kind)) continue;
        const AreaString found = FindString(area, record.value);
        // A record without a usable string still counts 2 bytes, for the terminator of the empty
        // string it gets.
        held += (uint64_t{found.characters} + 1) * sizeof(char16_t);
        if (held > budget) return false;
        SetKeyPath(out, i, TextOf(area, found));
    }
    return true;
}

void InstallFallback(ConfigurationSet& set) {
    FreeKeyPaths(set);
    FreeMacros(set);
    set.image = NewDefaultImage();
}

// Reads everything into local buffers first and touches the set only once the reads have
// succeeded. A false from LoadStrings leaves some strings in the set, so the caller has to install
// the fallback. Judges by sizes and the macro count alone; the remaining header fields are
// compared in ImageHeaderWellFormed.
bool ParseImage(ByteSource& source, ConfigurationSet& out) {
    const uint64_t fileSize = source.Size();
    if (fileSize < kImageSize) return false;
    auto image = std::make_unique<ConfigImage>();
    if (!source.Read(image.get(), kImageSize)) return false;
    const ImageHeader header = ParseImageHeader(image->header);
    if (header.macroCount > kMaxMacros) return false;
    // Tested before the buffers below are allocated, so their sizes, taken from the header, cannot
    // exceed the file's. The sum is 64-bit and does not wrap for a huge string area size.
    if (ImageTotalSize(header.macroCount, header.stringAreaSize) > fileSize) return false;

    std::vector<MacroRecord> macros(header.macroCount);
    if (!source.Read(macros.data(), macros.size() * sizeof(MacroRecord))) return false;
    std::vector<uint8_t> area(header.stringAreaSize);
    if (!source.Read(area.data(), area.size())) return false;

    // SetKeyPath adds to the running total, so the old strings have to be gone before the new ones
    // are loaded.
    FreeKeyPaths(out);
    if (!LoadStrings(*image, area, kMaxStringBytesPerFileByte * fileSize, out)) return false;
    out.macros = std::move(macros);
    out.image = std::move(image);
    return true;
}

int LoadInto(ConfigurationSet& set, ByteSource& source) {
    try {
        if (ParseImage(source, set)) return 1;
        // Also clears the strings a refused file may have left behind.
        InstallFallback(set);
    } catch (const std::bad_alloc&) {
        // The fallback allocates an image too, so it can fail for the same reason as the load.
        try {
            InstallFallback(set);
        } catch (const std::bad_alloc&) {
            // Nothing more can be done; the set stays without an image.
        }
    }
    return 0;
}

// The bytes of an object as a piece of file content.
std::string_view BytesOf(const void* data, std::size_t size) { return {static_cast<const char*>(data), size}; }

}  // namespace

void CreateDefaultImage(ConfigSets& sets) {
    // Allocated before the lock is taken, so other threads do not wait for it. The set's macros
    // and strings stay as they are.
    auto image = NewDefaultImage();
    const ConfigLock lock(sets.WorkingConfigLock);
    sets.WorkingConfig.image = std::move(image);
}

int CreateImageFile(const std::filesystem::path& path) {
    try {
        const auto image = NewDefaultImage();
        // With no macros and no strings, the image alone is a complete file.
        return ReplaceFileContent(path, {BytesOf(image.get(), kImageSize)}) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// With takeLock false nothing here guards the set, so the caller needs to hold WorkingConfigLock
// itself.
int SaveImageFile(ConfigSets& sets, const std::filesystem::path& path, bool takeLock) {
    ConfigLock lock(sets.WorkingConfigLock, std::defer_lock);
    if (takeLock) lock.lock();
    ConfigurationSet& working = sets.WorkingConfig;
    // Strings a file's header cannot count are refused whole rather than packed into a wrapped, smaller area.
    if (!working.image || !FitsImageHeader(working)) return 0;
    try {
        const auto areaSize = static_cast<uint32_t>(working.keyPathTotal);
        FillImageHeader(*working.image, working.MacroCount(), areaSize, 0);
        // Stores the string offsets in the working key table, so it has to run before the image
        // bytes are written out. The total passed as areaSize is also what the header states, even
        // when skipped strings leave slack.
        const std::vector<uint8_t> area = PackKeyPaths(working.image->keyTable, working.keyPaths, areaSize);
        return ReplaceFileContent(path, {BytesOf(working.image.get(), kImageSize),
                                         BytesOf(working.macros.data(), working.macros.size() * sizeof(MacroRecord)),
                                         BytesOf(area.data(), area.size())})
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Takes no lock; a caller passing a shared set has to hold that set's lock.
int LoadImageBytes(ConfigurationSet& set, std::span<const uint8_t> bytes) {
    MemorySource source(bytes);
    return LoadInto(set, source);
}

// Leaves WorkingSource unchanged. The lock is recursive, so a caller can hold it around this call
// and update the source together with the set.
int LoadImageFile(ConfigSets& sets, const std::filesystem::path& path) {
    const ConfigLock lock(sets.WorkingConfigLock);
    ConfigurationSet& working = sets.WorkingConfig;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        // An empty source has size 0, below kImageSize, so ParseImage refuses it at once.
        MemorySource nothing({});
        return LoadInto(working, nothing);  // refused, so the fallback is installed
    }
    FileSource source(in, size);
    return LoadInto(working, source);
}

bool ImageHeaderWellFormed(std::span<const uint8_t, kImageHeaderSize> bytes, uint64_t fileSize) {
    const ImageHeader h = ParseImageHeader(bytes);
    // Kept in 64 bits: a sum beyond 32 bits cannot equal the stored totalSize, so such a header
    // fails. The last comparison accepts a file longer than its stated total.
    const uint64_t expected = ImageTotalSize(h.macroCount, h.stringAreaSize);
    return h.magic == kImageMagic && h.headerSize == kImageHeaderSizeValue && h.formatA == kImageFormatA &&
           h.formatB == kImageFormatB && h.totalSize >= kImageSize && h.keyRecordCount == kImageKeyRecordCount &&
           h.macroCount <= kMaxMacros && h.flag <= 1 && h.totalSize == expected &&
           h.checksum == HeaderChecksum(bytes) && fileSize >= h.totalSize;
}

// The message appears only when a header was read and did not pass; a missing file, one that
// cannot be read and one of unfit size are reported by the return value alone.
int CheckImageFile(const std::filesystem::path& path, UserPrompt& prompt, const TextSource& texts) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return kImageFileNotWellFormed;
    std::ifstream in(path, std::ios::binary);
    if (!in) return kImageFileCannotOpen;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) return kImageFileCannotOpen;
    if (size < kImageSize || size > kMaxImageFileSize) return kImageFileNotWellFormed;
    std::array<uint8_t, kImageHeaderSize> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size())) return kImageFileCannotOpen;
    if (ImageHeaderWellFormed(header, size)) return kImageFileWellFormed;
    prompt.ShowMessage(FormatWithString(texts.Text("PROFILE_FORMAT_ERROR"), path.string()));
    return kImageFileNotWellFormed;
}

}  // namespace tessel
