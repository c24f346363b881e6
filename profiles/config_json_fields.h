// The field names of the configuration JSON and the defaults both of its directions share.
#pragma once

#include <cstdint>

#include "config/configuration_image.h"

namespace tessel::field {

// Top level.
inline constexpr const char* kSchema = "schema";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kFlag = "flag";                            // the header's flag byte, 0 or 1
inline constexpr const char* kUnusedStringBytes = "unusedStringBytes";  // zero bytes that end the string area
inline constexpr const char* kBlocks = "blocks";
inline constexpr const char* kMacros = "macros";

// A block.
inline constexpr const char* kBlock = "block";
inline constexpr const char* kGKeyIdentities = "gKeyIdentities";  // G-key records carry their identities in aux
inline constexpr const char* kKeys = "keys";

// A key record.
inline constexpr const char* kKey = "key";        // the key's name
inline constexpr const char* kRecord = "record";  // or its record number, for records without a name
inline constexpr const char* kKind = "kind";
inline constexpr const char* kSends = "sends";            // kind key
inline constexpr const char* kPath = "path";              // kind program
inline constexpr const char* kText = "text";              // kind text
inline constexpr const char* kMacro = "macro";            // kind macro: the macro's id
inline constexpr const char* kPlayCount = "playCount";    // kind macro, and a macro's own play count
inline constexpr const char* kMedia = "media";            // kind media
inline constexpr const char* kFunction = "function";      // kind function: 1..11
inline constexpr const char* kAux = "aux";                // the aux field, when it is not the usual one
inline constexpr const char* kSwitchFlag = "switchFlag";  // the switch-mode flag, when set

// A macro and its steps.
inline constexpr const char* kId = "id";
inline constexpr const char* kName = "name";
inline constexpr const char* kNew = "new";  // made in an editor and not applied yet
inline constexpr const char* kSteps = "steps";
inline constexpr const char* kAction = "action";
inline constexpr const char* kDelay = "delay";
inline constexpr const char* kPress = "press";
inline constexpr const char* kRelease = "release";

}  // namespace tessel::field

namespace tessel {

inline constexpr uint32_t kFirstDeviceFunctionNumber = 1;  // device functions 0..10 are numbered 1..11 in JSON
inline constexpr uint16_t kMinPlayCount = 1;               // a macro plays once at least
inline constexpr uint16_t kMaxPlayCount = 255;             // and at most this often

inline bool IsGKeyRecord(int record) {
    return record >= kGKeyRecordFirst && record < kGKeyRecordFirst + kGKeySlotCount;
}

// The aux a record has when nothing set it: the G-key identity on the G-key records of a block that carries
// them, else 0.
inline uint16_t UsualAux(int record, bool gKeyIdentities) {
    return gKeyIdentities && IsGKeyRecord(record) ? GKeyIdentity(record - kGKeyRecordFirst) : 0;
}

// Whether block b of a new image carries the G-key identities (only block 0 does).
inline bool UsualGKeyIdentities(int block) { return block == 0; }

}  // namespace tessel
