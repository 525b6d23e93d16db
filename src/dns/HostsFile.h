#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IpAddress.h"

namespace lp {

inline constexpr int kAddressFamilyInet = 2;
inline constexpr int kAddressFamilyInet6 = 10;

// A host entry in the shape of the classic hostent: every address of one family, which addressType and
// addressLength name.
struct HostEntry {
    std::string officialName;
    std::vector<std::string> aliases;
    int addressType = kAddressFamilyInet;
    int addressLength = 4;
    std::vector<IpAddress> addresses;

    // An empty entry whose addresses are to be of family.
    static HostEntry Of(IpAddress::Family family);
};

// The first line of a hosts file (hosts(5): address, canonical name, aliases; "#" starts a comment)
// with an address of family that lists name, compared without regard to case. IPv6 lines are read as
// inet_pton reads them (no zone), so that a name is found where the system's own lookup finds it.
std::optional<HostEntry> FindInHosts(std::string_view text, std::string_view name,
                                     IpAddress::Family family = IpAddress::Family::V4);

}  // namespace lp
