/*
 * Writes a JSON tree as text by recursion: Append picks a form for each value, and AppendSpread,
 * the form that nests, calls Append again for each member one level deeper. They all add to the
 * same string, and no value ends its own line, so the caller decides whether a comma follows. The
 * ordered type keeps members in the order they were inserted.
 */
#include "profiles/json_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tessel {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndentStep = 2;  // spaces per level of nesting

bool IsContainer(const Json& value) { return value.is_object() || value.is_array(); }

// The replace handler keeps dump from throwing on a string that is not valid UTF-8.
std::string Scalar(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Quoted(const std::string& key) { return Scalar(Json(key)); }

// An object of plain values, on one line: { "a": 1, "b": "x" }.
std::string FlatObject(const Json& object) {
    if (object.empty()) return "{}";
    std::string text = "{ ";
    bool first = true;
    for (const auto& [key, member] : object.items()) {
        if (!first) text += ", ";
        first = false;
        text += Quoted(key) + ": " + Scalar(member);
    }
    return text + " }";
}

void Append(std::string& out, const Json& value, int indent);

void AppendSpread(std::string& out, const Json& value, int indent) {
    const bool isObject = value.is_object();
    out += isObject ? "{\n" : "[\n";
    const std::string inner(static_cast<std::size_t>(indent + kIndentStep), ' ');
    std::size_t left = value.size();
    for (const auto& [key, member] : value.items()) {
        out += inner;
        if (isObject) out += Quoted(key) + ": ";
        Append(out, member, indent + kIndentStep);
        // Counts down so that the last member gets no comma: of two members, the first leaves 1
        // and the second 0.
        out += --left > 0 ? ",\n" : "\n";
    }
    out += std::string(static_cast<std::size_t>(indent), ' ') + (isObject ? "}" : "]");
}

void Append(std::string& out, const Json& value, int indent) {
    if (!IsContainer(value)) {
        out += Scalar(value);
    } else if (value.empty()) {
        out += value.is_object() ? "{}" : "[]";
    } else if (value.is_object() && std::none_of(value.begin(), value.end(), IsContainer)) {
        out += FlatObject(value);
    } else {
        // A non-empty array of plain values also comes here and takes one line per element.
        AppendSpread(out, value, indent);
    }
}

}  // namespace

std::string LayoutJson(const nlohmann::ordered_json& value) {
    std::string out;
    Append(out, value, 0);
    return out + "\n";
}

}  // namespace tessel
