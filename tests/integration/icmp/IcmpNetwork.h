#pragma once

#include <gtest/gtest.h>

#include "icmp/IcmpEcho.h"
#include "support/NetNamespace.h"

namespace lp::test {

// The hosts of the ICMP tests, each in its own namespace:
//
//   client 192.0.2.2 --- 192.0.2.1 router 198.51.100.1 --- 198.51.100.2 far
//                                         203.0.113.65 --- 203.0.113.66 slow
//
// The client sends to 203.0.113.0/26 from a second address, 192.0.2.3 (see Build). The router
// forwards, has no route for 203.0.113.0/26 (203.0.113.5 is unreachable from it) and
// silently drops what is sent to 198.51.100.9. The slow host's kernel answers no echo request, so a test
// can answer them itself, late.
//
// The same hosts speak IPv6 on the same links, each address under a 2001:db8:: prefix of its own (the
// *6 names): the router has no route to 2001:db8:113::/64 and drops what is sent to 2001:db8:100::9.
struct IcmpNetwork {
    static constexpr const char* kClient = "192.0.2.2";
    static constexpr const char* kRouter = "192.0.2.1";
    static constexpr const char* kFar = "198.51.100.2";
    static constexpr const char* kSilent = "198.51.100.9";
    static constexpr const char* kUnroutable = "203.0.113.5";
    static constexpr const char* kSlow = "203.0.113.66";
    static constexpr const char* kClient6 = "2001:db8:2::2";
    static constexpr const char* kRouter6 = "2001:db8:2::1";
    static constexpr const char* kFar6 = "2001:db8:100::2";
    static constexpr const char* kSilent6 = "2001:db8:100::9";
    static constexpr const char* kUnroutable6 = "2001:db8:113::5";

    NetNamespace client{"client"};
    NetNamespace router{"router"};
    NetNamespace far{"far"};
    NetNamespace slow{"slow"};

    testing::AssertionResult Build();
    testing::AssertionResult BuildIpv6();
    // Opens `echo` in the client namespace, choosing the socket kind by what ping_group_range allows
    // (root is refused a datagram socket only when its group is outside the range).
    testing::AssertionResult OpenInClient(CIcmpEcho& echo, IcmpSocketKind kind,
                                          IpAddress::Family family = IpAddress::Family::V4);
};

// The network, built once for the test binary; nullptr when not root.
IcmpNetwork* Network();

}  // namespace lp::test
