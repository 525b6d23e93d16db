#include "core/IpAddress.h"

#include <utility>

namespace lp {

IpAddress IpAddress::FromV4(Ipv4 address) {
    IpAddress ip;
    ip.m_family = Family::V4;
    for (std::size_t i = 0; i < 4; ++i) {
        ip.m_bytes[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    }
    return ip;
}

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    if (const auto v4 = ParseDottedIpv4(text)) {
        return FromV4(*v4);
    }
    return std::nullopt;
}

Ipv4 IpAddress::V4() const {
    return static_cast<Ipv4>(m_bytes[0]) << 24 | static_cast<Ipv4>(m_bytes[1]) << 16 |
           static_cast<Ipv4>(m_bytes[2]) << 8 | m_bytes[3];
}

std::string IpAddress::ToString() const {
    return ToDotted(V4());
}

Target Target::From(std::string text) {
    Target target;
    target.address = IpAddress::Parse(text);
    target.text = std::move(text);
    return target;
}

}  // namespace lp
