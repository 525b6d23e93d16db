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
struct IcmpNetwork {
    static constexpr const char* kClient = "192.0.2.2";
    static constexpr const char* kRouter = "192.0.2.1";
    static constexpr const char* kFar = "198.51.100.2";
    static constexpr const char* kSilent = "198.51.100.9";
    static constexpr const char* kUnroutable = "203.0.113.5";
    static constexpr const char* kSlow = "203.0.113.66";

    NetNamespace client{"client"};
    NetNamespace router{"router"};
    NetNamespace far{"far"};
    NetNamespace slow{"slow"};

    testing::AssertionResult Build();
    // Opens `echo` in the client namespace, choosing the socket kind by what ping_group_range allows
    // (root is refused a datagram socket only when its group is outside the range).
    testing::AssertionResult OpenInClient(CIcmpEcho& echo, IcmpSocketKind kind);
};

// The network, built once for the test binary; nullptr when not root.
IcmpNetwork* Network();

}  // namespace lp::test
