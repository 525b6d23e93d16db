#include "core/IpAddress.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <charconv>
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

IpAddress IpAddress::FromV6(const V6Bytes& bytes, std::uint32_t scopeId) {
    IpAddress ip;
    ip.m_family = Family::V6;
    ip.m_bytes = bytes;
    ip.m_scope = scopeId;
    return ip;
}

namespace {

// A zone is an interface's name or its index in decimal (RFC 4007 11.2); nullopt for an interface this
// computer does not have, so that the address is refused rather than sent out of some other link.
std::optional<std::uint32_t> ParseZone(std::string_view zone) {
    if (zone.empty() || zone.size() >= IF_NAMESIZE) {
        return std::nullopt;
    }
    std::uint32_t index = 0;
    const auto [end, error] = std::from_chars(zone.data(), zone.data() + zone.size(), index);
    if (error == std::errc() && end == zone.data() + zone.size() && zone.front() != '0') {
        return index;
    }
    const std::string name(zone);
    index = ::if_nametoindex(name.c_str());
    return index != 0 ? std::optional(index) : std::nullopt;
}

}  // namespace

std::optional<IpAddress> IpAddress::ParseAny(std::string_view text) {
    if (auto v4 = Parse(text)) {
        return v4;
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    const std::size_t percent = text.find('%');
    auto address = ParseV6(text.substr(0, percent));
    if (!address || percent == std::string_view::npos) {
        return address;
    }
    const auto scope = ParseZone(text.substr(percent + 1));
    if (!scope) {
        return std::nullopt;
    }
    address->m_scope = *scope;
    return address;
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
    std::string shown = inet_ntop(AF_INET6, m_bytes.data(), text, sizeof text) != nullptr ? text : "";
    if (m_scope != 0) {
        char name[IF_NAMESIZE];
        shown += '%';
        shown += ::if_indextoname(m_scope, name) != nullptr ? std::string(name) : std::to_string(m_scope);
    }
    return shown;
}

Target Target::From(std::string text) {
    Target target;
    target.address = IpAddress::ParseAny(text);
    target.text = std::move(text);
    return target;
}

}  // namespace lp
