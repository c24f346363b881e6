// Request payloads as a client builds them, for the connection and request decoder tests.
#pragma once

#include <cstdint>
#include <vector>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_controller_block.h"

namespace tessel::openrgb {

// The bytes of w with their leading u32 set to their whole size (the data size most requests start with).
inline std::vector<uint8_t> Sized(ByteWriter w) {
    w.PatchU32(0, static_cast<uint32_t>(w.Size()));
    return w.Bytes();
}

// A mode change: data size, mode index and the mode block as version lays it out.
inline std::vector<uint8_t> ModePayload(int32_t index, const SdkMode& mode, uint32_t version) {
    ByteWriter w;
    w.U32(0);
    w.I32(index);
    EncodeMode(w, mode, version);
    return Sized(w);
}

}  // namespace tessel::openrgb
