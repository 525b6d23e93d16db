#pragma once

#include <gtest/gtest.h>

#include <string>

#include "IcmpNetwork.h"

namespace lp::test {

// Names of the ICMP test network in the hosts file of ResolverFiles; the router's client-side address has
// none, so its reverse lookup fails.
inline constexpr const char* kFarName = "far.lp.test";
inline constexpr const char* kNowhereName = "nowhere.lp.test";
// far6 has only an IPv6 address (an AAAA record), dual one of each family.
inline constexpr const char* kFar6Name = "far6.lp.test";
inline constexpr const char* kDualName = "dual.lp.test";
inline const std::string kPingHosts =
    "127.0.0.1 localhost\n198.51.100.2 far.lp.test\n2001:db8:100::2 far6.lp.test\n"
    "198.51.100.2 dual.lp.test\n2001:db8:100::2 dual.lp.test\n";

// Which socket the next Open in the client namespace gets, as root: a datagram socket while
// ping_group_range admits group 0, the raw one when it admits nobody.
inline testing::AssertionResult UseSocketKind(const IcmpNetwork& net, IcmpSocketKind kind) {
    return net.client.SetSysctl("net.ipv4.ping_group_range",
                                kind == IcmpSocketKind::Datagram ? "0 2147483647" : "1 0");
}

inline const char* KindName(IcmpSocketKind kind) {
    return kind == IcmpSocketKind::Raw ? "Raw" : "Datagram";
}

}  // namespace lp::test
