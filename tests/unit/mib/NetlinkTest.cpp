#include <gtest/gtest.h>
#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <arpa/inet.h>

#include <algorithm>

#include "Samples.h"
#include "mib/Netlink.h"

// The samples are dumps of a namespace with lo and a veth v0 (02:00:00:00:00:01, MTU 1400) holding
// 192.0.2.1/24, a default route via 192.0.2.254, 198.51.100.0/24 via 192.0.2.253 metric 50, a host route to
// 203.0.113.7 via 192.0.2.252, and a permanent neighbour 192.0.2.10 at 02:00:00:00:00:0a.
namespace lp::mib {
namespace {

TEST(NetlinkLinks, ReadsIndexNameTypeMtuAndAddress) {
    const std::vector<Link> links = ParseLinks(test::Sample("links.bin"));
    ASSERT_EQ(links.size(), 2U);
    EXPECT_EQ(links[0].index, 1U);
    EXPECT_EQ(links[0].name, "lo");
    EXPECT_EQ(links[0].type, ARPHRD_LOOPBACK);
    EXPECT_EQ(links[1].index, 2U);
    EXPECT_EQ(links[1].name, "v0");
    EXPECT_EQ(links[1].type, ARPHRD_ETHER);
    EXPECT_EQ(links[1].mtu, 1400U);
    EXPECT_EQ(links[1].address, std::string("\x02\0\0\0\0\x01", 6));
    EXPECT_GT(links[1].stats.txPackets, 0U);
}

TEST(NetlinkRoutes, ReadsDestinationPrefixGatewayInterfaceAndMetric) {
    std::vector<Route> main;
    for (const Route& route : ParseRoutes(test::Sample("routes.bin"))) {
        if (route.table == RT_TABLE_MAIN) {
            main.push_back(route);
        }
    }
    ASSERT_EQ(main.size(), 4U);
    EXPECT_EQ(main[0].prefixLength, 0);
    EXPECT_EQ(ToDotted(main[0].gateway), "192.0.2.254");
    EXPECT_EQ(main[0].ifIndex, 2U);
    EXPECT_EQ(ToDotted(main[1].destination), "192.0.2.0");
    EXPECT_EQ(main[1].gateway, 0U);
    EXPECT_EQ(ToDotted(main[2].destination), "198.51.100.0");
    EXPECT_EQ(main[2].metric, 50U);
    EXPECT_EQ(ToDotted(main[3].destination), "203.0.113.7");
    EXPECT_EQ(main[3].prefixLength, 32);
}

TEST(NetlinkNeighbours, ReadsAddressHardwareAddressAndState) {
    const std::vector<Neighbour> neighbours = ParseNeighbours(test::Sample("neighbours.bin"));
    ASSERT_EQ(neighbours.size(), 1U);
    EXPECT_EQ(ToDotted(neighbours[0].address), "192.0.2.10");
    EXPECT_EQ(neighbours[0].hardwareAddress, std::string("\x02\0\0\0\0\x0a", 6));
    EXPECT_EQ(neighbours[0].ifIndex, 2U);
    EXPECT_EQ(neighbours[0].state, NUD_PERMANENT);
}

// The IPv6 samples: a namespace with lo, v1 (index 2) and v0 (index 3, 02:00:00:00:00:01) holding
// 2001:db8:1::1/64, 2001:db8:2::/48 via 2001:db8:1::fe metric 50, a default route via 2001:db8:1::ff, and
// a permanent neighbour 2001:db8:1::a at 02:00:00:00:00:0a.
TEST(NetlinkRoutes6, ReadsTheMainTableAsIpListsIt) {
    std::vector<std::string> main;
    for (const Route6& route : ParseRoutes6(test::Sample("routes6.bin"))) {
        if (route.table == RT_TABLE_MAIN) {
            main.push_back(route.destination.ToString() + "/" + std::to_string(route.prefixLength) + " via " +
                           route.gateway.ToString() + " if " + std::to_string(route.ifIndex) + " metric " +
                           std::to_string(route.metric));
        }
    }
    EXPECT_EQ(main,
              (std::vector<std::string>{
                  "2001:db8:1::/64 via :: if 3 metric 256",
                  "2001:db8:2::/48 via 2001:db8:1::fe if 3 metric 50", "fe80::/64 via :: if 2 metric 256",
                  "fe80::/64 via :: if 3 metric 256", "::/0 via 2001:db8:1::ff if 3 metric 1024"}));
    // Each family's parser takes its own messages only.
    EXPECT_TRUE(ParseRoutes(test::Sample("routes6.bin")).empty());
    EXPECT_TRUE(ParseRoutes6(test::Sample("routes.bin")).empty());
}

TEST(NetlinkNeighbours6, ReadsAddressHardwareAddressAndState) {
    const std::vector<Neighbour6> neighbours = ParseNeighbours6(test::Sample("neighbours6.bin"));
    const auto found = std::find_if(neighbours.begin(), neighbours.end(), [](const Neighbour6& neighbour) {
        return neighbour.address.ToString() == "2001:db8:1::a";
    });
    ASSERT_NE(found, neighbours.end());
    EXPECT_EQ(found->hardwareAddress, std::string("\x02\0\0\0\0\x0a", 6));
    EXPECT_EQ(found->ifIndex, 3U);
    EXPECT_EQ(found->state, NUD_PERMANENT);
    EXPECT_TRUE(ParseNeighbours(test::Sample("neighbours6.bin")).empty());
}

TEST(NetlinkAddresses6, ReadsAddressPrefixAndScope) {
    std::vector<std::string> addresses;
    for (const InterfaceAddress6& address : ParseInterfaceAddresses6(test::Sample("addresses6.bin"))) {
        addresses.push_back(std::to_string(address.ifIndex) + " " + address.address.ToString() + "/" +
                            std::to_string(address.prefixLength) + " scope " + std::to_string(address.scope) +
                            (address.permanent ? " permanent" : ""));
    }
    EXPECT_EQ(addresses,
              (std::vector<std::string>{
                  "1 ::1/128 scope 254 permanent", "2 fe80::6453:98ff:fe56:324e/64 scope 253 permanent",
                  "3 2001:db8:1::1/64 scope 0 permanent", "3 fe80::ff:fe00:1/64 scope 253 permanent"}));
}

// An attribute as rtnetlink(7) lays it out: length, type, data, padding to four octets.
std::string RtAttribute(std::uint16_t type, std::string_view data) {
    rtattr header{};
    header.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(data.size()));
    header.rta_type = type;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(data);
    bytes.resize(RTA_SPACE(data.size()), '\0');
    return bytes;
}

std::string Ipv4Octets(const char* dotted) {
    const std::uint32_t raw = htonl(*ParseDottedIpv4(dotted));
    return std::string(reinterpret_cast<const char*>(&raw), 4);
}

std::string NextHop(int ifIndex, const char* gateway) {
    const std::string attributes = RtAttribute(RTA_GATEWAY, Ipv4Octets(gateway));
    rtnexthop hop{};
    hop.rtnh_len = static_cast<unsigned short>(sizeof hop + attributes.size());
    hop.rtnh_ifindex = ifIndex;
    return std::string(reinterpret_cast<const char*>(&hop), sizeof hop) + attributes;
}

// RTM_NEWROUTE of 203.0.113.128/25 whose hops follow.
std::string MultipathRoute(const std::string& hops) {
    rtmsg route{};
    route.rtm_family = AF_INET;
    route.rtm_dst_len = 25;
    route.rtm_table = RT_TABLE_MAIN;
    route.rtm_type = RTN_UNICAST;
    const std::string payload = std::string(reinterpret_cast<const char*>(&route), sizeof route) +
                                RtAttribute(RTA_DST, Ipv4Octets("203.0.113.128")) +
                                RtAttribute(RTA_MULTIPATH, hops);
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payload.size()));
    header.nlmsg_type = RTM_NEWROUTE;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + payload;
}

// Every hop of an equal-cost route is kept: the kernel may send by any of them.
TEST(NetlinkRoutes, KeepsEveryHopOfAMultipathRoute) {
    const std::vector<Route> routes =
        ParseRoutes(MultipathRoute(NextHop(2, "192.0.2.2") + NextHop(3, "198.51.100.4")));
    ASSERT_EQ(routes.size(), 1U);
    const Route& route = routes[0];
    EXPECT_EQ(ToDotted(route.destination), "203.0.113.128");
    ASSERT_EQ(route.nextHops.size(), 2U);
    EXPECT_EQ(ToDotted(route.nextHops[0].gateway), "192.0.2.2");
    EXPECT_EQ(route.nextHops[0].ifIndex, 2U);
    EXPECT_EQ(ToDotted(route.nextHops[1].gateway), "198.51.100.4");
    EXPECT_EQ(route.nextHops[1].ifIndex, 3U);
    // The first hop also stands for the route, as for a route of one hop.
    EXPECT_EQ(ToDotted(route.gateway), "192.0.2.2");
    EXPECT_EQ(route.ifIndex, 2U);

    // A hop whose length overstates what is left ends the list there.
    std::string cut = NextHop(3, "198.51.100.4");
    cut[0] = static_cast<char>(0x7F);
    const std::vector<Route> shortened = ParseRoutes(MultipathRoute(NextHop(2, "192.0.2.2") + cut));
    ASSERT_EQ(shortened.size(), 1U);
    EXPECT_EQ(shortened[0].nextHops.size(), 1U);
}

// A datagram cut anywhere, or with a length field that overstates it, gives fewer items, never a read
// past its end (the sanitizer builds catch one).
TEST(NetlinkLinks, TruncatedDumpsGiveOnlyWholeMessages) {
    const std::string bytes = test::Sample("links.bin");
    // The dump ends with the 20 octets of NLMSG_DONE after the second link.
    for (std::size_t size = 0; size + 20 < bytes.size(); ++size) {
        EXPECT_LE(ParseLinks(std::string_view(bytes).substr(0, size)).size(), 1U) << size;
    }
    std::string inflated = bytes;
    inflated[0] = static_cast<char>(0xFF);
    inflated[1] = static_cast<char>(0xFF);
    EXPECT_TRUE(ParseLinks(inflated).empty());
}

}  // namespace
}  // namespace lp::mib
