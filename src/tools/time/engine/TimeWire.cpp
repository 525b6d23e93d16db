#include "tools/time/engine/TimeWire.h"

#include "icmp/WireReader.h"

namespace lp::time {
namespace {

constexpr std::uint32_t kSecondsFrom1900To1970 = 2208988800U;
constexpr std::uint8_t kModeServer = 4;
constexpr std::size_t kTransmitOffset = 40;

}  // namespace

std::string SntpRequest() {
    std::string request(kSntpPacketSize, '\0');
    request[0] = '\x0B';
    return request;
}

std::optional<ServerTime> ParseSntpReply(std::span<const std::uint8_t> reply) {
    WireReader reader(reply);
    const std::uint8_t first = reader.U8();
    reader.Skip(kTransmitOffset - 1);
    const std::uint32_t seconds = reader.Be32();
    const std::uint32_t fraction = reader.Be32();
    if (!reader.Ok() || (first & 0x07) != kModeServer || (seconds == 0 && fraction == 0)) {
        return std::nullopt;
    }
    return ServerTime{UnixSecondsFrom1900(seconds), MillisecondsFromFraction(fraction)};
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
