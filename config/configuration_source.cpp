/*
 * Turns a configuration source into its fixed name; a value outside the enumeration leaves the
 * switch and reads as "fallback".
 */
#include "config/configuration_source.h"

namespace tessel {

std::string_view ConfigurationSourceName(ConfigurationSource source) {
    switch (source) {
        case ConfigurationSource::Keyboard: return "keyboard";
        case ConfigurationSource::File: return "file";
        case ConfigurationSource::Default: return "default";
        case ConfigurationSource::Fallback: return "fallback";
    }
    return "fallback";
}

}  // namespace tessel
