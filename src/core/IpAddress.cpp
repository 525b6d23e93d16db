#include "core/IpAddress.h"

#include <arpa/inet.h>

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

IpAddress IpAddress::FromV6(const V6Bytes& bytes) {
    IpAddress ip;
    ip.m_family = Family::V6;
    ip.m_bytes = bytes;
    return ip;
}

std::optional<IpAddress> IpAddress::ParseV6(std::string_view text) {
    char copy[INET6_ADDRSTRLEN];
    V6Bytes bytes{};
    if (text.size() >= sizeof copy) {
        return std::nullopt;
    }
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    if (inet_pton(AF_INET6, copy, bytes.data()) != 1) {
        return std::nullopt;
    }
    return FromV6(bytes);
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
    if (m_family == Family::V4) {
        return ToDotted(V4());
    }
    // glibc writes RFC 5952 text: lower case, the longest run of two or more zero groups as "::".
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, m_bytes.data(), text, sizeof text) != nullptr ? text : "";
}

Target Target::From(std::string text) {
    Target target;
    target.address = IpAddress::Parse(text);
    target.text = std::move(text);
    return target;
}

}  // namespace lp
