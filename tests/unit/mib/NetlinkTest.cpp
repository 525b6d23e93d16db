#include <gtest/gtest.h>
#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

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
