#pragma once

#include <cstdint>

#include "network/RawMember.h"

namespace Vantorin {
namespace Listener {

// The first eight bytes of a discovery packet: who sends (peer, client or
// server) and what the packet is (hello, connect request, accepted, declined).
struct ListenerPacketHeader {
    uint32_t role = 0;
    uint32_t kind = 0;

    bool operator==(const ListenerPacketHeader& other) const {
        return role == other.role && kind == other.kind;
    }
};

}  // namespace Listener

// Inside a listener message the header keeps the byte order of the discovery
// packet: both words big-endian, role first.
template <>
struct RawMember<Listener::ListenerPacketHeader> {
    static constexpr int kBytes = 8;
    static bool IsValid(const Listener::ListenerPacketHeader&) { return true; }
    static void Encode(const Listener::ListenerPacketHeader& header, uint8_t* out) {
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<uint8_t>(header.role >> (24 - 8 * i));
            out[4 + i] = static_cast<uint8_t>(header.kind >> (24 - 8 * i));
        }
    }
    static void Decode(const uint8_t* in, Listener::ListenerPacketHeader& header) {
        header.role =
            (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
        header.kind =
            (uint32_t{in[4]} << 24) | (uint32_t{in[5]} << 16) | (uint32_t{in[6]} << 8) | in[7];
    }
};

}  // namespace Vantorin
