// A small writer of indented JSON text, enough for tesselctl's listings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::cli {

class JsonWriter {
public:
    void BeginObject(std::string_view key = {});
    void EndObject();
    void BeginArray(std::string_view key = {});
    void EndArray();
    void String(std::string_view key, std::string_view value);
    void Number(std::string_view key, int64_t value);
    void Bool(std::string_view key, bool value);

    const std::string& Text() const { return out_; }

private:
    void Key(std::string_view key);
    void Open(std::string_view key, char bracket);
    void Close(char bracket);

    std::string out_;
    std::vector<bool> hasItems_;  // per open container: whether an item was written
};

// value as a JSON string literal, quotes included, with quotes, backslashes and control characters escaped.
std::string JsonQuote(std::string_view value);

}  // namespace tessel::cli
