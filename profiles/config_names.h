// The names a configuration is written with as JSON and compared with by tesselctl: keys, kinds of key function
// and media functions. They are fixed English names, the same whatever language the user reads, so that a file
// written on one machine reads the same on every other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessel {

// The name of a key code: a key, mouse action, media or office key, or a G key ("G1 (bank A)" .. "G9 (bank B)");
// empty when the code has no name.
std::string KeyCodeName(uint16_t code);

// The code a name stands for, compared without regard to the case of ASCII letters; nothing for an unknown name.
std::optional<uint16_t> KeyCodeOfName(std::string_view name);

// The name of record 0..511 of a profile block: the name of the key or G key it belongs to; empty for a record
// that belongs to no named key.
std::string RecordName(int record);

// The record of a block that a key or G-key name belongs to; nothing for an unknown name.
std::optional<int> RecordOfName(std::string_view name);

// The name of a key record's kind ("default", "disabled", "key", "program", "macro", "stop-macro", "text",
// "media", "function"); empty for a kind above those.
std::string_view KindName(uint16_t kind);
// The kind a name stands for (exact match); nothing for an unknown name.
std::optional<uint16_t> KindOfName(std::string_view name);
// Every kind name, comma-separated, for messages.
std::string KindNameList();

// The name of media function 0..17 (the name of the key it stands for); empty outside.
std::string MediaFunctionName(uint32_t index);
// The media function a name stands for, compared like key names; nothing for an unknown name.
std::optional<uint32_t> MediaFunctionOfName(std::string_view name);
// Every media function name, comma-separated, for messages.
std::string MediaFunctionNameList();

}  // namespace tessel
