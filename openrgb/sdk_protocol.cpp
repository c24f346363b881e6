/*
 * Converts packet headers between records and their 16 bytes, and joins header and payload into
 * whole packets.
 */
#include "openrgb/sdk_protocol.h"

#include <algorithm>

#include "openrgb/sdk_bytes.h"

namespace tessel::openrgb {

std::array<uint8_t, kHeaderSize> EncodeHeader(const Header& header) {
    ByteWriter w;
    w.Bytes().assign(kMagic.begin(), kMagic.end());
    w.U32(header.deviceIndex);
    w.U32(header.packetId);
    w.U32(header.size);
    std::array<uint8_t, kHeaderSize> out{};
    // The 4 magic bytes and three 4-byte fields fill the array exactly; another field would write
    // past its end unless kHeaderSize grew too.
    std::copy(w.Bytes().begin(), w.Bytes().end(), out.begin());
    return out;
}

std::optional<Header> DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes) {
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::nullopt;
    ByteReader r(std::span<const uint8_t>(bytes).subspan(kMagic.size()));
    Header header;
    // The span's fixed length guarantees the 12 bytes these reads need.
    r.U32(header.deviceIndex);
    r.U32(header.packetId);
    r.U32(header.size);
    return header;
}

bool MagicPrefixMatches(std::span<const uint8_t> bytes) {
    // An empty span matches, and "OR" does too, while "OX" fails at its second byte.
    const std::size_t n = std::min(bytes.size(), kMagic.size());
    return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), kMagic.begin());
}

std::vector<uint8_t> Packet(uint32_t deviceIndex, uint32_t packetId, std::span<const uint8_t> payload) {
    const auto header = EncodeHeader({deviceIndex, packetId, static_cast<uint32_t>(payload.size())});
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace tessel::openrgb
