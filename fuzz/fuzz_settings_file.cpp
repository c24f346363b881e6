// Feeds arbitrary bytes as the settings file to the settings store, and stores a name and a value taken from the
// input into it. What the store reads must decode without fault; a value it accepts to write must read back as
// written, whatever the file held before, and the stored form of any value must decode to that value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file_settings_store.h"
#include "fuzz/scratch_file.h"

namespace {

using tessel::SettingValue;
using tessel::fuzz::Check;

constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMaxTextBytes = 256;
constexpr const char* kKeys[] = {"Software\\Morvane\\Tessel", "Software\\Morvane", "Software"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(kMaxNameBytes);
    const bool number = input.ConsumeBool();
    const SettingValue value = number ? SettingValue::Number(input.ConsumeIntegral<uint32_t>())
                                      : SettingValue::String(input.ConsumeRandomLengthString(kMaxTextBytes));
    const std::string file = input.ConsumeRemainingBytesAsString();

    // The stored form decodes to the value, and any text decodes without fault.
    Check(tessel::DecodeSettingValue(tessel::EncodeSettingValue(value)) == value);
    tessel::DecodeSettingValue(file);

    const std::string path =
        tessel::fuzz::WriteScratchFile("settings.ini", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    tessel::FileSettingsStore store(path);
    for (const char* key : kKeys) {
        store.Read(key, name);
        store.Read(key, "Language");
    }
    if (store.Write(kKeys[0], name, value)) {
        const std::optional<SettingValue> back = store.Read(kKeys[0], name);
        Check(back.has_value() && *back == value);
    }
    return 0;
}
