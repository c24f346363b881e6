// Takes a default key matrix and a key block from arbitrary bytes, imports the block into key records and
// translates the records back into a key block.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "config/configuration_image.h"
#include "config/key_download.h"
#include "config/key_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2 * tessel::kKeyBlockSize) return 0;
    const std::span<const uint8_t> bytes(data, size);
    const tessel::KeyMatrix defaults = tessel::KeyMatrixFromBytes(bytes.first<tessel::kKeyBlockSize>());
    const auto read = bytes.subspan(tessel::kKeyBlockSize).first<tessel::kKeyBlockSize>();

    std::array<tessel::KeyRecord, tessel::kRecordsPerBlock> block{};
    tessel::ImportKeyBlock(block, read, defaults);

    std::vector<tessel::MacroRecord> macros(3);
    for (std::size_t i = 0; i < macros.size(); ++i) macros[i].macroId = static_cast<uint16_t>(i + 1);
    const tessel::KeyMatrix sent = tessel::TranslateProfileBlock(block, macros, defaults);
    (void)tessel::KeyMatrixToBytes(sent);
    return 0;
}
