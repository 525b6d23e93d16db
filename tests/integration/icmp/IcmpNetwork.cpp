#include "IcmpNetwork.h"

#include <memory>

namespace lp::test {
namespace {

std::unique_ptr<IcmpNetwork> g_network;

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new NetworkEnvironment<IcmpNetwork>(g_network));

}  // namespace

IcmpNetwork* Network() {
    return g_network.get();
}

testing::AssertionResult IcmpNetwork::Build() {
    if (auto made = CreateAll({&client, &router, &far, &slow}); !made) {
        return made;
    }
    const auto ipv4 = FirstFailure({
        ConnectVeth(client, "c0", router, "r0"),
        ConnectVeth(router, "r1", far, "f0"),
        ConnectVeth(router, "r2", slow, "s0"),
        client.AddAddress("c0", "192.0.2.2/24"),
        router.AddAddress("r0", "192.0.2.1/24"),
        router.AddAddress("r1", "198.51.100.1/24"),
        router.AddAddress("r2", "203.0.113.65/26"),
        far.AddAddress("f0", "198.51.100.2/24"),
        slow.AddAddress("s0", "203.0.113.66/26"),
        client.AddRoute("default", kRouter),
        // The router's unreachable answers are rate-limited per sender (route.error_burst and error_cost,
        // set only in the root namespace); requests to the unroutable net leave from an address of their
        // own so that the budget is theirs.
        client.AddAddress("c0", "192.0.2.3/24"),
        client.Run({"ip", "route", "add", "203.0.113.0/26", "via", kRouter, "src", "192.0.2.3"}),
        far.AddRoute("default", "198.51.100.1"),
        slow.AddRoute("default", "203.0.113.65"),
        router.EnableForwarding(),
        // A blackhole route drops without an ICMP answer, unlike "unreachable" or "prohibit".
        router.Run({"ip", "route", "add", "blackhole", "198.51.100.9/32"}),
        slow.SetSysctl("net.ipv4.icmp_echo_ignore_all", "1"),
    });
    return ipv4 ? BuildIpv6() : ipv4;
}

testing::AssertionResult IcmpNetwork::BuildIpv6() {
    return FirstFailure({
        client.AddAddress("c0", "2001:db8:2::2/64"),
        router.AddAddress("r0", "2001:db8:2::1/64"),
        router.AddAddress("r1", "2001:db8:100::1/64"),
        router.AddAddress("r2", "2001:db8:113:1::65/64"),
        far.AddAddress("f0", "2001:db8:100::2/64"),
        slow.AddAddress("s0", "2001:db8:113:1::66/64"),
        client.AddRoute("default", kRouter6),
        far.AddRoute("default", "2001:db8:100::1"),
        slow.AddRoute("default", "2001:db8:113:1::65"),
        router.EnableIpv6Forwarding(),
        router.Run({"ip", "-6", "route", "add", "blackhole", "2001:db8:100::9/128"}),
        slow.SetSysctl("net.ipv6.icmp.echo_ignore_all", "1"),
    });
}

testing::AssertionResult IcmpNetwork::OpenInClient(CIcmpEcho& echo, IcmpSocketKind kind,
                                                   IpAddress::Family family) {
    const bool datagram = kind == IcmpSocketKind::Datagram;
    if (auto set = client.SetSysctl("net.ipv4.ping_group_range", datagram ? "0 2147483647" : "1 0"); !set) {
        return set;
    }
    const NetNamespaceScope scope(client);
    if (!scope.Entered()) {
        return testing::AssertionFailure() << "cannot enter " << client.Name();
    }
    const IcmpOpenStatus status = echo.Open(family);
    if (status != IcmpOpenStatus::Ok) {
        return testing::AssertionFailure() << "Open failed, errno " << echo.OpenError();
    }
    if (echo.Kind() != kind) {
        return testing::AssertionFailure() << "opened the other socket kind";
    }
    return testing::AssertionSuccess();
}

}  // namespace lp::test
