// A readable account of a configuration: the header, each assigned key of every block with its function, and
// every macro with its steps. Text for people, JSON for scripts (schema in docs/tesselctl-dump-schema.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_source.h"
#include "config/configuration_set.h"

namespace tessel::cli {

inline constexpr int kDumpSchemaVersion = 1;

struct KeyAssignment {
    int block = 0;       // 0..2 the keyboard's profiles; 3 the block carried along
    int record = 0;      // 0..511
    std::string key;     // the key or G key the record belongs to
    std::string kind;    // "disabled", "key", "program", "macro", "stop-macro", "text", "media", "function"
    std::string detail;  // what it does, in words
    KeyRecord raw;
};

struct MacroStepListing {
    std::string key;
    uint16_t keyCode = 0;
    std::string action;  // "press" or "release"
    uint32_t delay = 0;  // milliseconds after the step
};

struct MacroListing {
    uint16_t id = 0;
    std::string name;
    int playCount = 0;
    std::vector<MacroStepListing> steps;
};

struct ConfigListing {
    ImageHeader header;
    uint64_t fileSize = 0;
    std::vector<KeyAssignment> keys;
    std::vector<MacroListing> macros;
};

ConfigListing ListConfiguration(const ConfigurationSet& set, uint64_t fileSize, const TextSource& texts);
std::string ListingText(const ConfigListing& listing, const std::string& fileName);
std::string ListingJson(const ConfigListing& listing, const std::string& fileName);

}  // namespace tessel::cli
