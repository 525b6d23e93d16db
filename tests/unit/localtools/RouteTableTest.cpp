#include <gtest/gtest.h>

#include "SampleMib.h"
#include "tools/routes/engine/RouteTableEngine.h"

namespace lp::routes {
namespace {

struct Lists {
    Outcome outcome = Outcome::Failed;
    std::vector<ListRow> interfaces;
    std::vector<ListRow> routes;
};

Lists RunOn(mib::TableSources sources, mib::Families families = {}) {
    CMibAccess mib(std::move(sources));
    Lists lists;
    const Events events{[&lists](ListRow&& row) { lists.interfaces.push_back(std::move(row)); },
                        [&lists](ListRow&& row) { lists.routes.push_back(std::move(row)); }};
    lists.outcome = Run(mib, events, CancelToken(), families);
    return lists;
}

TEST(RouteTable, ListsInterfacesAndTheMainTableRoutesByDestination) {
    const Lists lists = RunOn(test::SampleSources());
    EXPECT_EQ(lists.outcome, Outcome::Finished);
    EXPECT_EQ(lists.interfaces, (std::vector<ListRow>{{"127.0.0.1", "lo"}, {"02-00-00-00-00-01", "v0"}}));
    const std::string mac = "02-00-00-00-00-01";
    EXPECT_EQ(lists.routes,
              (std::vector<ListRow>{{"0.0.0.0", "0.0.0.0", "192.0.2.254", mac, "0"},
                                    {"192.0.2.0", "255.255.255.0", "0.0.0.0", mac, "0"},
                                    {"198.51.100.0", "255.255.255.0", "192.0.2.253", mac, "50"},
                                    {"203.0.113.7", "255.255.255.255", "192.0.2.252", mac, "0"}}));
}

// With no routes the walk meets the ARP table's INTEGER or, with no neighbours either, a counter of the
// ip group that has no column at all; both end the walk with an empty list.
TEST(RouteTable, AnEmptyRouteTableEndsTheWalkWhateverFollowsIt) {
    mib::TableSources sources = test::SampleSources();
    sources.routes = test::FromBytes("");
    EXPECT_TRUE(RunOn(sources).routes.empty());
    sources.neighbours = test::FromBytes("");
    const Lists lists = RunOn(sources);
    EXPECT_EQ(lists.outcome, Outcome::Finished);
    EXPECT_TRUE(lists.routes.empty());
    EXPECT_EQ(lists.interfaces.size(), 2U);
}

TEST(RouteTable, Ipv6RoutesFollowInTheSameColumnsWithTheirPrefixLength) {
    const std::string v0 = "02-00-00-00-00-01";
    const std::vector<ListRow> ipv6{{"::", "/0", "2001:db8:1::ff", v0, "1024"},
                                    {"2001:db8:1::", "/64", "::", v0, "256"},
                                    {"2001:db8:2::", "/48", "2001:db8:1::fe", v0, "50"},
                                    {"fe80::", "/64", "::", "66-53-98-56-32-4E", "256"},
                                    {"fe80::", "/64", "::", v0, "256"}};
    const Lists only6 = RunOn(test::SampleSources6(), {false, true});
    EXPECT_EQ(only6.outcome, Outcome::Finished);
    EXPECT_EQ(only6.routes, ipv6);
    EXPECT_EQ(only6.interfaces.size(), 3U);

    const Lists both = RunOn(test::SampleSources6());
    ASSERT_EQ(both.routes.size(), 4 + ipv6.size());
    EXPECT_EQ(std::vector<ListRow>(both.routes.begin() + 4, both.routes.end()), ipv6);
    const Lists only4 = RunOn(test::SampleSources6(), {true, false});
    EXPECT_EQ(only4.routes, std::vector<ListRow>(both.routes.begin(), both.routes.begin() + 4));

    // A table that cannot be read ends the run after the IPv4 routes, as a failed walk does.
    mib::TableSources failing = test::SampleSources6();
    failing.routes6 = test::Failing(13);
    const Lists failed = RunOn(failing);
    EXPECT_EQ(failed.outcome, Outcome::Failed);
    EXPECT_EQ(failed.routes.size(), 4U);
}

TEST(RouteTable, AFailedInterfaceListEndsTheRunWithoutRoutes) {
    mib::TableSources sources = test::SampleSources();
    sources.links = test::Failing(13);
    const Lists lists = RunOn(sources);
    EXPECT_EQ(lists.outcome, Outcome::Failed);
    EXPECT_TRUE(lists.interfaces.empty());
    EXPECT_TRUE(lists.routes.empty());
}

TEST(RouteTable, PhysicalAddressTextAndReport) {
    EXPECT_EQ(PhysicalAddressText(std::string("\x00\x1b\xfe\x0a\xc0\x01\x77", 7)), "00-1B-FE-0A-C0-01");
    EXPECT_EQ(PhysicalAddressText(std::string("\xab\x01", 2)), "AB-01");
    EXPECT_EQ(Report({{"127.0.0.1", "lo"}}, {{"0.0.0.0", "0.0.0.0", "192.0.2.1", "00-00-00-00-00-00", "0"}}),
              "Route Table\r\n\r\nInterface List\r\n Address\tInterface\t\r\n127.0.0.1\tlo\t\r\n\r\n\r\n"
              "Route Table\r\nNetwork Destination\tNetmask\tGateway\tInterface\tMetric\t\r\n"
              "0.0.0.0\t0.0.0.0\t192.0.2.1\t00-00-00-00-00-00\t0\t\r\n");
}

}  // namespace
}  // namespace lp::routes
