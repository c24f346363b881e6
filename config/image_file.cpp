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
        if (n > bytes_.size() - at_) return false;
        if (n != 0) std::memcpy(destination, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The string at offset (rounded down to even) of the area, up to its terminator; empty when the offset lies
// outside the area or no terminator follows inside it.
std::u16string StringAt(std::span<const uint8_t> area, uint32_t offset) {
    const std::size_t start = offset & ~uint32_t{1};
    std::u16string text;
    for (std::size_t at = start; at + 1 < area.size(); at += 2) {
        const auto c = static_cast<char16_t>(ReadLe16(area, at));
        if (c == u'\0') return text;
        text += c;
    }
    return {};
}

void InstallFallback(ConfigurationSet& set) {
    FreeKeyPaths(set);
    FreeMacros(set);
    set.image = NewDefaultImage();
}

bool ParseImage(ByteSource& source, ConfigurationSet& out) {
    const uint64_t fileSize = source.Size();
    if (fileSize < kImageSize) return false;
    auto image = std::make_unique<ConfigImage>();
    if (!source.Read(image.get(), kImageSize)) return false;
    const ImageHeader header = ParseImageHeader(image->header);
    if (header.macroCount > kMaxMacros) return false;
    if (ImageTotalSize(header.macroCount, header.stringAreaSize) > fileSize) return false;

    std::vector<MacroRecord> macros(header.macroCount);
    if (!source.Read(macros.data(), macros.size() * sizeof(MacroRecord))) return false;
    std::vector<uint8_t> area(header.stringAreaSize);
    if (!source.Read(area.data(), area.size())) return false;

    FreeKeyPaths(out);
    for (int i = 0; i < kKeyRecordTotal; ++i) {
        const KeyRecord& record = image->keyTable[static_cast<std::size_t>(i)];
        if (CarriesString(record.kind)) SetKeyPath(out, i, StringAt(area, record.value));
    }
    out.macros = std::move(macros);
    out.image = std::move(image);
    return true;
}

int LoadInto(ConfigurationSet& set, ByteSource& source) {
    try {
        if (ParseImage(source, set)) return 1;
        InstallFallback(set);
    } catch (const std::bad_alloc&) {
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
    auto image = NewDefaultImage();
    const ConfigLock lock(sets.WorkingConfigLock);
    sets.WorkingConfig.image = std::move(image);
}

int CreateImageFile(const std::filesystem::path& path) {
    try {
        const auto image = NewDefaultImage();
        return ReplaceFileContent(path, {BytesOf(image.get(), kImageSize)}) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int SaveImageFile(ConfigSets& sets, const std::filesystem::path& path, bool takeLock) {
    ConfigLock lock(sets.WorkingConfigLock, std::defer_lock);
    if (takeLock) lock.lock();
    ConfigurationSet& working = sets.WorkingConfig;
    if (!working.image) return 0;
    try {
        FillImageHeader(*working.image, working.MacroCount(), working.keyPathTotal, 0);
        const std::vector<uint8_t> area = PackKeyPaths(working.image->keyTable, working.keyPaths, working.keyPathTotal);
        return ReplaceFileContent(path, {BytesOf(working.image.get(), kImageSize),
                                         BytesOf(working.macros.data(), working.macros.size() * sizeof(MacroRecord)),
                                         BytesOf(area.data(), area.size())})
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int LoadImageBytes(ConfigurationSet& set, std::span<const uint8_t> bytes) {
    MemorySource source(bytes);
    return LoadInto(set, source);
}

int LoadImageFile(ConfigSets& sets, const std::filesystem::path& path) {
    const ConfigLock lock(sets.WorkingConfigLock);
    ConfigurationSet& working = sets.WorkingConfig;
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        MemorySource nothing({});
        return LoadInto(working, nothing);  // refused, so the fallback is installed
    }
    FileSource source(in, size);
    return LoadInto(working, source);
}

bool ImageHeaderWellFormed(std::span<const uint8_t, kImageHeaderSize> bytes, uint64_t fileSize) {
    const ImageHeader h = ParseImageHeader(bytes);
    const uint64_t expected = ImageTotalSize(h.macroCount, h.stringAreaSize);
    return h.magic == kImageMagic && h.headerSize == kImageHeaderSizeValue && h.formatA == kImageFormatA &&
           h.formatB == kImageFormatB && h.totalSize >= kImageSize && h.keyRecordCount == kImageKeyRecordCount &&
           h.macroCount <= kMaxMacros && h.flag <= 1 && h.totalSize == expected &&
           h.checksum == HeaderChecksum(bytes) && fileSize >= h.totalSize;
}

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
