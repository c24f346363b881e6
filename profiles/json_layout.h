// JSON text laid out for people to read and edit: an object or array that holds other objects or arrays spreads
// over indented lines, and an object of plain values stays on one line, so a key or a macro step reads as one
// line. Strings are written as UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tessel {

// The text of value, ending with a line break.
std::string LayoutJson(const nlohmann::ordered_json& value);

}  // namespace tessel
