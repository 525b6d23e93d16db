#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lp::time {

// A server's answer: seconds since 1 January 1970 UTC and the milliseconds past them.
struct ServerTime {
    std::int64_t unixSeconds = 0;
    int milliseconds = 0;
};

inline constexpr std::size_t kSntpPacketSize = 48;

// RFC 4330 4: 48 octets, the first 0x0B (no leap warning, version 1, mode 3 = client), the rest zero.
std::string SntpRequest();

// The transmit timestamp of an SNTP reply (octets 40 to 47). nullopt for what is no usable answer
// (RFC 4330 5): shorter than 48 octets, not in server mode 4, a zero transmit timestamp, a
// Kiss-o'-Death (stratum 0) or a server whose clock is not synchronised (leap indicator 3).
std::optional<ServerTime> ParseSntpReply(std::span<const std::uint8_t> reply);

// Why a server-mode SNTP reply is no time, for the one who asked.
struct SntpRefusal {
    std::string kissCode;         // stratum 0: the reference identifier ("RATE", "DENY"), non-ASCII escaped
    bool unsynchronised = false;  // leap indicator 3
};
// nullopt for a reply that is a time, and for a datagram that is no server's reply at all.
std::optional<SntpRefusal> SntpRefusalOf(std::span<const std::uint8_t> reply);

// RFC 868: the first 4 octets, big-endian seconds since 1900. nullopt when fewer arrived.
std::optional<ServerTime> ParseTimeReply(std::span<const std::uint8_t> reply);

// Seconds since 1900 to seconds since 1970, modulo 2^32 so that the era rollover of 2036 keeps counting.
std::int64_t UnixSecondsFrom1900(std::uint32_t seconds1900);
// A 32-bit binary fraction of a second as whole milliseconds (truncated).
int MillisecondsFromFraction(std::uint32_t fraction);

}  // namespace lp::time
