#include "tools/time/engine/TimeWire.h"

#include "icmp/WireReader.h"

namespace lp::time {
namespace {

constexpr std::uint32_t kSecondsFrom1900To1970 = 2208988800U;
constexpr std::uint8_t kModeServer = 4;
constexpr std::size_t kTransmitOffset = 40;
constexpr std::uint8_t kLeapUnsynchronised = 3;

struct Header {
    std::uint8_t leap = 0;
    std::uint8_t mode = 0;
    std::uint8_t stratum = 0;
    std::uint32_t referenceId = 0;
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
};

// RFC 4330 4: LI (2 bits), VN (3), Mode (3), Stratum, Poll, Precision, Root Delay, Root Dispersion,
// Reference Identifier, then four timestamps, the transmit timestamp last.
std::optional<Header> ReadHeader(std::span<const std::uint8_t> reply) {
    WireReader reader(reply);
    Header header;
    const std::uint8_t first = reader.U8();
    header.leap = first >> 6;
    header.mode = first & 0x07;
    header.stratum = reader.U8();
    reader.Skip(10);
    header.referenceId = reader.Be32();
    reader.Skip(kTransmitOffset - 16);
    header.seconds = reader.Be32();
    header.fraction = reader.Be32();
    if (!reader.Ok() || header.mode != kModeServer) {
        return std::nullopt;
    }
    return header;
}

// The kiss code is four ASCII characters (RFC 4330 8); anything else is shown escaped, never raw.
std::string KissCode(std::uint32_t referenceId) {
    static const char kHex[] = "0123456789abcdef";
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto octet = static_cast<unsigned char>(referenceId >> shift);
        if (octet == 0) {
            continue;  // a code shorter than four is padded with zeros
        }
        if (octet > 0x20 && octet < 0x7F && octet != '\\') {
            code += static_cast<char>(octet);
        } else {
            code += {'\\', 'x', kHex[octet >> 4], kHex[octet & 0x0F]};
        }
    }
    return code;
}

}  // namespace

std::string SntpRequest() {
    std::string request(kSntpPacketSize, '\0');
    request[0] = '\x0B';
    return request;
}

std::optional<ServerTime> ParseSntpReply(std::span<const std::uint8_t> reply) {
    const std::optional<Header> header = ReadHeader(reply);
    if (!header || (header->seconds == 0 && header->fraction == 0) || SntpRefusalOf(reply)) {
        return std::nullopt;
    }
    return ServerTime{UnixSecondsFrom1900(header->seconds), MillisecondsFromFraction(header->fraction)};
}

std::optional<SntpRefusal> SntpRefusalOf(std::span<const std::uint8_t> reply) {
    const std::optional<Header> header = ReadHeader(reply);
    if (!header) {
        return std::nullopt;
    }
    if (header->stratum == 0) {
        return SntpRefusal{KissCode(header->referenceId), header->leap == kLeapUnsynchronised};
    }
    if (header->leap == kLeapUnsynchronised) {
        return SntpRefusal{{}, true};
    }
    return std::nullopt;
}

std::optional<ServerTime> ParseTimeReply(std::span<const std::uint8_t> reply) {
    WireReader reader(reply);
    const std::uint32_t seconds = reader.Be32();
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return ServerTime{UnixSecondsFrom1900(seconds), 0};
}

std::int64_t UnixSecondsFrom1900(std::uint32_t seconds1900) {
    return static_cast<std::uint32_t>(seconds1900 - kSecondsFrom1900To1970);
}

int MillisecondsFromFraction(std::uint32_t fraction) {
    return static_cast<int>((static_cast<std::uint64_t>(fraction) * 1000U) >> 32);
}

}  // namespace lp::time
