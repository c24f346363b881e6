/*
 * Builds indented JSON in a string. The value methods and Open first call Key, which writes the
 * comma, line break and indent due before an item. Open pushes a flag for the new container and
 * Close pops it, so the size of hasItems_ is the nesting depth. Each End call needs its Begin, as
 * Close reads the last flag without a test.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace tessel::cli {

std::string JsonQuote(std::string_view value) {
    std::string out = "\"";
    // Taken as unsigned char so that bytes from 0x80 up, as in UTF-8 text, are not mistaken for
    // control characters.
    for (unsigned char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void JsonWriter::Key(std::string_view key) {
    if (!hasItems_.empty()) {
        if (hasItems_.back()) out_ += ',';
        hasItems_.back() = true;
        out_ += '\n';
        // Two spaces per open container: a second item at depth two gets a comma, a line break and
        // four spaces.
        out_.append(hasItems_.size() * 2, ' ');
    }
    if (!key.empty()) out_ += JsonQuote(key) + ": ";
}

void JsonWriter::Open(std::string_view key, char bracket) {
    Key(key);
    out_ += bracket;
    hasItems_.push_back(false);
}

void JsonWriter::Close(char bracket) {
    const bool hadItems = hasItems_.back();
    hasItems_.pop_back();
    // An empty container closes on its own line as [] or {}. Otherwise the flag is already popped,
    // so the bracket lines up with the parent's items.
    if (hadItems) {
        out_ += '\n';
        out_.append(hasItems_.size() * 2, ' ');
    }
    out_ += bracket;
    if (hasItems_.empty()) out_ += '\n';
}

void JsonWriter::BeginObject(std::string_view key) { Open(key, '{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray(std::string_view key) { Open(key, '['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::String(std::string_view key, std::string_view value) {
    Key(key);
    out_ += JsonQuote(value);
}

void JsonWriter::Number(std::string_view key, int64_t value) {
    Key(key);
    out_ += std::to_string(value);
}

void JsonWriter::Bool(std::string_view key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
}

}  // namespace tessel::cli
