#include <gtest/gtest.h>

#include "SampleMib.h"
#include "core/HostLookup.h"
#include "tools/connections/engine/ConnectionsEngine.h"
#include "tools/connections/engine/ConnectionsText.h"

namespace lp::connections {
namespace {

TEST(ConnectionState, NamesFollowRfc1213AndNamelessValuesShowTheirNumber) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "?"},
        {1, "CLOSED"},
        {2, "LISTENING"},
        {4, "SEN_RECEIVED"},
        {5, "ESTABLISHED"},
        {6, "FIN_WAIT"},
        {8, "CLOSE_WAIT"},
        {9, "LAST_ACK"},
        {10, "CLOSING"},
        {11, "TIME_WAIT"},
        {12, "DELETE_TCB"},
        {13, "UNKNOWN(13)"},
        {4294967295U, "UNKNOWN(4294967295)"},
    };
    for (const auto& [state, name] : cases) {
        EXPECT_EQ(StateName(state), name) << state;
    }
}

// The table read once gives what the system's own per-port lookup gives, for named and unnamed ports.
TEST(ServiceNamesTable, AgreesWithTheSystemLookupForEveryPort) {
    for (const char* protocol : {"tcp", "udp"}) {
        const ServiceNames names(protocol);
        for (std::uint32_t port = 0; port <= 65535; port += port < 1100 ? 1 : 97) {
            const auto number = static_cast<std::uint16_t>(port);
            ASSERT_EQ(names.Name(number), ServiceName(number, protocol)) << protocol << " " << port;
        }
    }
}

TEST(ConnectionsWalk, MakesOneRowPerSocketWithEveryColumnOfItsOwnIndex) {
    CMibAccess mib(test::SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    CancelToken cancel;
    const auto tcp = WalkTcp(mib, cancel);
    ASSERT_TRUE(tcp);
    ASSERT_EQ(tcp->size(), 7U);
    for (const Connection& row : *tcp) {
        EXPECT_TRUE(row.state && row.localAddress && row.localPort && row.remoteAddress && row.remotePort);
    }
    EXPECT_EQ((*tcp)[3].state, mib::kTcpEstablished);
    EXPECT_EQ((*tcp)[3].localPort, 8080);
    EXPECT_EQ((*tcp)[3].remotePort, 40000);
    EXPECT_EQ((*tcp)[4].state, mib::kTcpLastAck);
    EXPECT_EQ((*tcp)[4].remoteAddress, 0xC000020AU);

    const auto udp = WalkUdp(mib, cancel);
    ASSERT_TRUE(udp);
    ASSERT_EQ(udp->size(), 3U);
    EXPECT_EQ((*udp)[0].localPort, 53);
    EXPECT_FALSE((*udp)[0].state);

    cancel.Cancel();
    EXPECT_FALSE(WalkTcp(mib, cancel));
}

TEST(ConnectionsRows, NameEndPointsByTheLocalAndRemoteRules) {
    CancelToken cancel;
    EndPointNames hosts(cancel);
    const ServiceNames tcp("tcp");
    const std::string self = LocalHostName();
    const ListRow listening = TcpRow({mib::kTcpListen, 0, 22, 0, 0}, hosts, tcp);
    EXPECT_EQ(listening, (ListRow{"TCP", self + ":" + ServiceName(22, "tcp"), "0.0.0.0:0", "LISTENING"}));
    const ListRow loop = TcpRow({mib::kTcpEstablished, 0x7F000001, 40000, 0x7F000001, 22}, hosts, tcp);
    EXPECT_EQ(loop, (ListRow{"TCP", self + ":" + ServiceName(40000, "tcp"),
                             "localhost:" + ServiceName(22, "tcp"), "ESTABLISHED"}));
    // A row some column never reached keeps those cells empty.
    EXPECT_EQ(TcpRow({std::nullopt, 0, std::nullopt, 0, 0}, hosts, tcp),
              (ListRow{"TCP", "", "0.0.0.0:0", ""}));
    EXPECT_EQ(UdpRow({std::nullopt, 0x7F000001, 53, std::nullopt, std::nullopt}, hosts, ServiceNames("udp")),
              (ListRow{"UDP", self + ":" + ServiceName(53, "udp"), "*:*", ""}));
}

TEST(ConnectionsIpv6, ReadsTheIpv6TablesAndNamesTheirEndPointsByTheSameRules) {
    CMibAccess mib(test::SampleSources6());
    ASSERT_TRUE(mib.InitAgent());
    const auto tcp = Tcp6Connections(mib);
    ASSERT_TRUE(tcp);
    ASSERT_EQ(tcp->size(), 5U);
    EXPECT_EQ((*tcp)[0].state, mib::kTcpListen);
    EXPECT_EQ((*tcp)[2].state, mib::kTcpEstablished);
    EXPECT_EQ((*tcp)[4].localAddress->ToString(), "::ffff:127.0.0.1");
    const auto udp = Udp6Connections(mib);
    ASSERT_TRUE(udp);
    ASSERT_EQ(udp->size(), 2U);
    EXPECT_FALSE((*udp)[0].state || (*udp)[0].remoteAddress);

    CancelToken cancel;
    EndPointNames hosts(cancel);
    const ServiceNames services("tcp");
    const std::string self = LocalHostName();
    const IpAddress any = IpAddress::FromV6({});
    const IpAddress loopback = *IpAddress::ParseV6("::1");
    const IpAddress mapped = *IpAddress::ParseV6("::ffff:127.0.0.1");
    EXPECT_EQ(TcpRow(Connection6{mib::kTcpListen, any, 22, any, 0}, hosts, services),
              (ListRow{"TCP", self + ":" + ServiceName(22, "tcp"), "[::]:0", "LISTENING"}));
    EXPECT_EQ(TcpRow(Connection6{mib::kTcpEstablished, mapped, 22, loopback, 40000}, hosts, services),
              (ListRow{"TCP", self + ":" + ServiceName(22, "tcp"), "localhost:" + ServiceName(40000, "tcp"),
                       "ESTABLISHED"}));
    EXPECT_EQ(UdpRow(Connection6{std::nullopt, loopback, 53, std::nullopt, std::nullopt}, hosts,
                     ServiceNames("udp")),
              (ListRow{"UDP", self + ":" + ServiceName(53, "udp"), "*:*", ""}));
}

TEST(ConnectionsReport, IsTheTitleThenTheList) {
    EXPECT_EQ(Report({{"TCP", "a:1", "b:2", "LISTENING"}}),
              "Active Connections\r\n\r\nProtocol\tLocal Address\tRemote Address\tCurrent State\t\r\n"
              "TCP\ta:1\tb:2\tLISTENING\t\r\n");
}

}  // namespace
}  // namespace lp::connections
