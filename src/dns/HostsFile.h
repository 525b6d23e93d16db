#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Ipv4.h"

namespace lp {

inline constexpr int kAddressFamilyInet = 2;

// A host entry in the shape of the classic hostent.
struct HostEntry {
    std::string officialName;
    std::vector<std::string> aliases;
    int addressType = kAddressFamilyInet;
    int addressLength = 4;
    std::vector<Ipv4> addresses;
};

// The first line of a hosts file (hosts(5): address, canonical name, aliases; "#" starts a comment)
// with an IPv4 address that lists name, compared without regard to case.
std::optional<HostEntry> FindInHosts(std::string_view text, std::string_view name);

}  // namespace lp
