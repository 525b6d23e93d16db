#pragma once

#include <gtest/gtest.h>

#include "core/Ipv4.h"
#include "support/NetNamespace.h"

namespace lp::test {

// A path of four routers to a destination, each host in its own namespace:
//
//   client 192.0.2.2 -- 192.0.2.1 r1 198.51.100.1 -- 198.51.100.2 r2 198.51.100.65 --
//       -- 198.51.100.66 r3 198.51.100.129 -- 198.51.100.130 r4 203.0.113.1 -- 203.0.113.2 destination
//
// r3 forwards but never answers a request itself: it has no route back for what it sends, only for what
// it forwards. r2 has no route to 203.0.113.128/25 and answers net unreachable; the client sends there
// from 192.0.2.3, so that those answers have a rate budget of their own (a router sends five unreachable
// answers to one address at once and one a second after: route.error_burst and error_cost). r4 drops what is
// sent to 203.0.113.3 without an answer. The link from r2 to r3 carries kNarrowLinkMtu octets, less than
// the others: r2 answers a larger request that may not be fragmented with "fragmentation needed".
//
// IPv6 takes the same path (the *6 names), each link under a 2001:db8:: prefix of its own, with the same
// silent r3, r4 dropping what is sent to 2001:db8:40::3 and r2 knowing no route to 2001:db8:50::/64. No
// IPv6 link may carry fewer than 1280 octets (RFC 8200 5), so between r2 and r3 IPv6 has a link of its
// own of kNarrowLinkMtu6 octets, where r2 answers a larger request with "packet too big".
struct HopNetwork {
    static constexpr const char* kClient = "192.0.2.2";
    static constexpr const char* kRouter1 = "192.0.2.1";
    static constexpr const char* kRouter2 = "198.51.100.2";
    static constexpr const char* kRouter3 = "198.51.100.66";  // silent
    static constexpr const char* kRouter4 = "198.51.100.130";
    static constexpr const char* kRouter4Far = "203.0.113.1";
    static constexpr const char* kDestination = "203.0.113.2";
    static constexpr const char* kSilent = "203.0.113.3";
    static constexpr const char* kUnreachable = "203.0.113.200";
    static constexpr int kNarrowLinkMtu = 1000;
    static constexpr const char* kClient6 = "2001:db8:1::2";
    static constexpr const char* kRouter1_6 = "2001:db8:1::1";
    static constexpr const char* kRouter2_6 = "2001:db8:10::2";
    static constexpr const char* kRouter3_6 = "2001:db8:20::2";  // silent
    static constexpr const char* kRouter4_6 = "2001:db8:30::2";
    static constexpr const char* kDestination6 = "2001:db8:40::2";
    static constexpr const char* kSilent6 = "2001:db8:40::3";
    static constexpr const char* kUnreachable6 = "2001:db8:50::200";
    static constexpr int kNarrowLinkMtu6 = 1280;

    NetNamespace client{"client"};
    NetNamespace r1{"r1"};
    NetNamespace r2{"r2"};
    NetNamespace r3{"r3"};
    NetNamespace r4{"r4"};
    NetNamespace destination{"dest"};

    testing::AssertionResult Build();
    testing::AssertionResult BuildIpv6();
    // Whether the client's ordinary users may open datagram ICMP sockets (root always may open raw ones).
    testing::AssertionResult AllowDatagramSockets(bool allow);
};

// The network, built once for the test binary; nullptr when not root.
HopNetwork* Hops();

}  // namespace lp::test
