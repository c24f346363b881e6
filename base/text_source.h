// Where the core gets user-visible texts: a lookup by language key in the current language's sections.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

enum class TextSection { Text, Light, Mode };  // sections "TEXT", "LIGHT", "MODE" of a language file

class TextSource {
public:
    virtual ~TextSource() = default;
    // The text for key, or "#Error" when the key is missing.
    virtual std::string Lookup(TextSection section, std::string_view key) const = 0;
    std::string Text(std::string_view key) const { return Lookup(TextSection::Text, key); }
};

}  // namespace tessel
