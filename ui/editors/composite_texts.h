// The texts of one language, for relabelling the key editor in a language other than the current one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/text_source.h"

namespace tessel {

class IndexedLanguageTexts : public TextSource {
public:
    using LookupFn = std::function<std::string(std::string_view key, int languageIndex)>;
    IndexedLanguageTexts(LookupFn lookup, int languageIndex) : lookup_(std::move(lookup)), index_(languageIndex) {}
    // Only the text section is relabelled; other sections read as missing.
    std::string Lookup(TextSection section, std::string_view key) const override {
        return section == TextSection::Text ? lookup_(key, index_) : std::string("#Error");
    }

private:
    LookupFn lookup_;
    int index_;
};

}  // namespace tessel
