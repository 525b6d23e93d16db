#include "HopNetwork.h"

#include <memory>
#include <string>
#include <vector>

namespace lp::test {
namespace {

std::unique_ptr<HopNetwork> g_network;

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new NetworkEnvironment<HopNetwork>(g_network));

}  // namespace

HopNetwork* Hops() {
    return g_network.get();
}

testing::AssertionResult HopNetwork::Build() {
    if (auto made = CreateAll({&client, &r1, &r2, &r3, &r4, &destination}); !made) {
        return made;
    }
    const auto links = FirstFailure({
        ConnectVeth(client, "c0", r1, "a0"),
        ConnectVeth(r1, "a1", r2, "b0"),
        ConnectVeth(r2, "b1", r3, "c0"),
        ConnectVeth(r3, "c1", r4, "d0"),
        ConnectVeth(r4, "d1", destination, "e0"),
        client.AddAddress("c0", "192.0.2.2/24"),
        client.AddAddress("c0", "192.0.2.3/24"),
        r1.AddAddress("a0", "192.0.2.1/24"),
        r1.AddAddress("a1", "198.51.100.1/26"),
        r2.AddAddress("b0", "198.51.100.2/26"),
        r2.AddAddress("b1", "198.51.100.65/26"),
        r3.AddAddress("c0", "198.51.100.66/26"),
        r3.AddAddress("c1", "198.51.100.129/26"),
        r4.AddAddress("d0", "198.51.100.130/26"),
        r4.AddAddress("d1", "203.0.113.1/26"),
        destination.AddAddress("e0", "203.0.113.2/26"),
    });
    if (!links) {
        return links;
    }
    const auto routes = FirstFailure({
        client.AddRoute("default", kRouter1),
        client.Run({"ip", "route", "add", "203.0.113.128/25", "via", kRouter1, "src", "192.0.2.3"}),
        r1.AddRoute("default", "198.51.100.2"),
        r2.AddRoute("192.0.2.0/24", "198.51.100.1"),
        r2.AddRoute("203.0.113.0/26", "198.51.100.66"),
        r3.AddRoute("203.0.113.0/26", "198.51.100.130"),
        // The way back only for packets r3 forwards from the far side: its own answers find no route.
        r3.Run({"ip", "route", "add", "default", "via", "198.51.100.65", "table", "100"}),
        r3.Run({"ip", "rule", "add", "iif", "c1", "lookup", "100"}),
        r4.AddRoute("default", "198.51.100.129"),
        r4.Run({"ip", "route", "add", "blackhole", "203.0.113.3/32"}),
        destination.AddRoute("default", kRouter4Far),
        // The link from r2 to r3 is narrower than the others.
        r2.Run({"ip", "link", "set", "b1", "mtu", std::to_string(kNarrowLinkMtu)}),
        r3.Run({"ip", "link", "set", "c0", "mtu", std::to_string(kNarrowLinkMtu)}),
        r1.EnableForwarding(),
        r2.EnableForwarding(),
        r3.EnableForwarding(),
        r4.EnableForwarding(),
    });
    return routes ? BuildIpv6() : routes;
}

testing::AssertionResult HopNetwork::BuildIpv6() {
    const std::string narrow = std::to_string(kNarrowLinkMtu6);
    return FirstFailure({
        ConnectVeth(r2, "b2", r3, "c2"),
        r2.Run({"ip", "link", "set", "b2", "mtu", narrow}),
        r3.Run({"ip", "link", "set", "c2", "mtu", narrow}),
        client.AddAddress("c0", "2001:db8:1::2/64"),
        r1.AddAddress("a0", "2001:db8:1::1/64"),
        r1.AddAddress("a1", "2001:db8:10::1/64"),
        r2.AddAddress("b0", "2001:db8:10::2/64"),
        r2.AddAddress("b2", "2001:db8:20::1/64"),
        r3.AddAddress("c2", "2001:db8:20::2/64"),
        r3.AddAddress("c1", "2001:db8:30::1/64"),
        r4.AddAddress("d0", "2001:db8:30::2/64"),
        r4.AddAddress("d1", "2001:db8:40::1/64"),
        destination.AddAddress("e0", "2001:db8:40::2/64"),
        client.AddRoute("default", kRouter1_6),
        r1.AddRoute("default", "2001:db8:10::2"),
        r2.AddRoute("2001:db8:1::/64", "2001:db8:10::1"),
        r2.AddRoute("2001:db8:40::/64", "2001:db8:20::2"),
        r3.AddRoute("2001:db8:40::/64", "2001:db8:30::2"),
        r3.Run({"ip", "-6", "route", "add", "default", "via", "2001:db8:20::1", "table", "100"}),
        r3.Run({"ip", "-6", "rule", "add", "iif", "c1", "lookup", "100"}),
        r4.AddRoute("default", "2001:db8:30::1"),
        r4.Run({"ip", "-6", "route", "add", "blackhole", "2001:db8:40::3/128"}),
        destination.AddRoute("default", "2001:db8:40::1"),
        r1.EnableIpv6Forwarding(),
        r2.EnableIpv6Forwarding(),
        r3.EnableIpv6Forwarding(),
        r4.EnableIpv6Forwarding(),
    });
}

testing::AssertionResult HopNetwork::AllowDatagramSockets(bool allow) {
    return client.SetSysctl("net.ipv4.ping_group_range", allow ? "0 2147483647" : "1 0");
}

}  // namespace lp::test
