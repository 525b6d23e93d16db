#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace lp::test {

using Bytes = std::vector<std::uint8_t>;

// The tests' own encoder, written apart from the code under test so that a shared mistake cannot hide.
// Addresses are host byte order.

inline std::uint16_t Checksum(const Bytes& b) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        sum += (i % 2 == 0) ? std::uint64_t{b[i]} << 8 : b[i];
    }
    while (sum > 0xFFFF) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

inline void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, static_cast<std::uint16_t>(v >> 16));
    Put16(b, static_cast<std::uint16_t>(v));
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ICMP message with a correct checksum: type, code, the 4 bytes after the checksum, then the body.
inline Bytes Icmp(std::uint8_t type, std::uint8_t code, std::uint32_t rest, const Bytes& body) {
    Bytes m{type, code, 0, 0};
    Put32(m, rest);
    m.insert(m.end(), body.begin(), body.end());
    const std::uint16_t sum = Checksum(m);
    m[2] = static_cast<std::uint8_t>(sum >> 8);
    m[3] = static_cast<std::uint8_t>(sum);
    return m;
}

inline Bytes EchoRequest(std::uint16_t id, std::uint16_t seq, const Bytes& payload) {
    return Icmp(8, 0, std::uint32_t{id} << 16 | seq, payload);
}

inline Bytes EchoReply(std::uint16_t id, std::uint16_t seq, const Bytes& payload) {
    return Icmp(0, 0, std::uint32_t{id} << 16 | seq, payload);
}

// An IPv4 header for `payloadSize` bytes after it; options are padded to whole words (end-of-list bytes).
inline Bytes IpHeader(std::uint32_t src, std::uint32_t dst, std::size_t payloadSize, Bytes options = {},
                      std::uint8_t protocol = 1) {
    while (options.size() % 4 != 0) {
        options.push_back(0);
    }
    const std::size_t headerSize = 20 + options.size();
    Bytes h{static_cast<std::uint8_t>(0x40 | headerSize / 4), 0};
    Put16(h, static_cast<std::uint16_t>(headerSize + payloadSize));
    Put32(h, 0x12344000);  // identification, don't fragment
    h.push_back(64);
    h.push_back(protocol);
    Put16(h, 0);
    Put32(h, src);
    Put32(h, dst);
    h.insert(h.end(), options.begin(), options.end());
    const std::uint16_t sum = Checksum(h);
    h[10] = static_cast<std::uint8_t>(sum >> 8);
    h[11] = static_cast<std::uint8_t>(sum);
    return h;
}

inline Bytes IpPacket(std::uint32_t src, std::uint32_t dst, const Bytes& payload, Bytes options = {},
                      std::uint8_t protocol = 1) {
    return Concat(IpHeader(src, dst, payload.size(), std::move(options), protocol), payload);
}

// A router's error about our request: the quoted IP header and the first 8 bytes of our ICMP message.
inline Bytes IcmpError(std::uint8_t type, std::uint8_t code, const Bytes& quotedIp) {
    return Icmp(type, code, 0, quotedIp);
}

// Record route, 3 slots: an option a router copies into the header it quotes.
inline Bytes RecordRouteOption() {
    return {7, 15, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// ICMPv6 messages: the checksum covers a pseudo-header the kernel checks before we see them, so it is left
// zero here. Addresses are 16 bytes in network order.
using Address6 = std::array<std::uint8_t, 16>;

inline Bytes Icmp6(std::uint8_t type, std::uint8_t code, std::uint32_t rest, const Bytes& body) {
    Bytes m{type, code, 0, 0};
    Put32(m, rest);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

inline Bytes Echo6Request(std::uint16_t id, std::uint16_t seq, const Bytes& payload) {
    return Icmp6(128, 0, std::uint32_t{id} << 16 | seq, payload);
}

inline Bytes Echo6Reply(std::uint16_t id, std::uint16_t seq, const Bytes& payload) {
    return Icmp6(129, 0, std::uint32_t{id} << 16 | seq, payload);
}

// An IPv6 header (RFC 8200 3) for `payloadSize` bytes after it, the first of them of type `next`.
inline Bytes Ip6Header(const Address6& src, const Address6& dst, std::size_t payloadSize,
                       std::uint8_t next = 58) {
    Bytes h{0x60, 0, 0, 0};
    Put16(h, static_cast<std::uint16_t>(payloadSize));
    h.push_back(next);
    h.push_back(64);
    h.insert(h.end(), src.begin(), src.end());
    h.insert(h.end(), dst.begin(), dst.end());
    return h;
}

// A fragment header (RFC 8200 4.5): the offset in 8-octet units, more fragments to follow.
inline Bytes FragmentHeader(std::uint8_t next, std::uint16_t offset, bool more) {
    Bytes h{next, 0};
    Put16(h, static_cast<std::uint16_t>(offset << 3 | (more ? 1 : 0)));
    Put32(h, 0xA1B2C3D4);
    return h;
}

// Destination options (RFC 8200 4.6) of `units` 8-octet units after the first, filled with PadN.
inline Bytes DestinationOptions(std::uint8_t next, std::uint8_t units) {
    Bytes h{next, units, 1, static_cast<std::uint8_t>(4 + 8 * units)};
    h.resize(8 + 8 * std::size_t{units}, 0);
    return h;
}

}  // namespace lp::test
