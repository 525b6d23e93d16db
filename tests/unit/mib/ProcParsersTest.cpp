#include <gtest/gtest.h>

#include "Samples.h"
#include "mib/MibTables.h"
#include "mib/ProcParsers.h"

namespace lp::mib {
namespace {

TEST(ProcSnmp, ReadsEachGroupByNameAndKeepsWideAndNegativeValues) {
    const SnmpCounters counters = ParseProcSnmp(test::Sample("proc_net_snmp.txt"));
    EXPECT_EQ(counters.at("Ip").at("InReceives"), 5000000003ULL);
    EXPECT_EQ(counters.at("Icmp").at("OutAddrMaskReps"), 126U);
    EXPECT_EQ(counters.at("Tcp").at("MaxConn"), static_cast<std::uint64_t>(-1));
    EXPECT_EQ(counters.at("Udp").at("OutDatagrams"), 304U);
    // A pair whose value line is shorter than its names is left out rather than misaligned.
    EXPECT_EQ(counters.count("UdpLite"), 0U);
}

TEST(ProcSnmp, OddInputGivesNoCounters) {
    for (const char* text : {"", "Ip: A B\n", "Ip: A B\nTcp: 1 2\n", "Ip: A\nIp: x\n", "Ip:\nIp:\n"}) {
        const SnmpCounters counters = ParseProcSnmp(text);
        const bool empty = counters.empty() || counters.begin()->second.empty();
        EXPECT_TRUE(empty) << text;
    }
}

TEST(ProcSockets, ReadsEndPointsInHostOrderAndSkipsMalformedLines) {
    const std::vector<SocketEntry> sockets = ParseProcSockets(test::Sample("proc_net_tcp.txt"));
    ASSERT_EQ(sockets.size(), 7U);
    EXPECT_EQ(sockets[0].localAddress, 0U);
    EXPECT_EQ(sockets[0].localPort, 22);
    EXPECT_EQ(sockets[0].kernelState, 0x0A);
    EXPECT_EQ(ToDotted(sockets[3].localAddress), "127.0.0.1");
    EXPECT_EQ(sockets[3].localPort, 8080);
    EXPECT_EQ(sockets[3].remotePort, 40000);
    EXPECT_EQ(ToDotted(sockets[4].remoteAddress), "192.0.2.10");
    EXPECT_EQ(sockets[4].remotePort, 50000);
}

// The IPv6 samples come from a namespace with 2001:db8:1::1 on v0: TCP listeners on [::]:8080 and
// [2001:db8:1::1]:9090, a connection to 9090, a connection to 8080 from 127.0.0.1 (a dual-stack socket
// shows it as ::ffff:127.0.0.1), UDP sockets on [::]:5353 and [::1]:40002.
TEST(ProcSockets6, ReadsTheFourWordAddressesInNetworkOrder) {
    struct Expected {
        const char* local;
        std::uint16_t localPort;
        const char* remote;
        std::uint16_t remotePort;
        std::uint8_t state;
    };
    const Expected tcp[] = {{"::", 8080, "::", 0, 10},
                            {"2001:db8:1::1", 9090, "::", 0, 10},
                            {"2001:db8:1::1", 38650, "2001:db8:1::1", 9090, 1},
                            {"2001:db8:1::1", 9090, "2001:db8:1::1", 38650, 1},
                            {"::ffff:127.0.0.1", 8080, "::ffff:127.0.0.1", 57018, 1}};
    const std::vector<Socket6Entry> sockets = ParseProcSockets6(test::Sample("proc_net_tcp6.txt"));
    ASSERT_EQ(sockets.size(), std::size(tcp));
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        EXPECT_EQ(sockets[i].localAddress.ToString(), tcp[i].local) << i;
        EXPECT_EQ(sockets[i].localPort, tcp[i].localPort) << i;
        EXPECT_EQ(sockets[i].remoteAddress.ToString(), tcp[i].remote) << i;
        EXPECT_EQ(sockets[i].remotePort, tcp[i].remotePort) << i;
        EXPECT_EQ(sockets[i].kernelState, tcp[i].state) << i;
    }
    const std::vector<Socket6Entry> udp = ParseProcSockets6(test::Sample("proc_net_udp6.txt"));
    ASSERT_EQ(udp.size(), 2U);
    EXPECT_EQ(udp[1].localAddress.ToString(), "::1");
    EXPECT_EQ(udp[1].localPort, 40002);
    // An IPv4 table is no IPv6 one, nor the other way round: the address widths differ.
    EXPECT_TRUE(ParseProcSockets6(test::Sample("proc_net_tcp.txt")).empty());
    EXPECT_TRUE(ParseProcSockets(test::Sample("proc_net_tcp6.txt")).empty());
    EXPECT_TRUE(ParseProcSockets6("   0: 0000000000000000000000000000000G:1F90 "
                                  "00000000000000000000000000000000:0000 0A\n")
                    .empty());
}

TEST(ProcSnmp6, GroupsEachCounterByTheNameUpToItsSix) {
    const SnmpCounters counters = ParseProcSnmp6(test::Sample("proc_net_snmp6.txt"));
    EXPECT_EQ(counters.at("Ip6").at("InReceives"), 6000000001ULL);
    EXPECT_EQ(counters.at("Icmp6").at("OutNeighborSolicits"), 7136U);
    // Type 133 is the router solicitation: two names of one counter.
    EXPECT_EQ(counters.at("Icmp6").at("OutType133"), counters.at("Icmp6").at("OutRouterSolicits"));
    EXPECT_GT(counters.at("Icmp6").at("OutType133"), 0U);
    EXPECT_EQ(counters.at("Udp6").at("OutDatagrams"), 8004U);
    EXPECT_EQ(counters.at("UdpLite6").size(), 8U);
    // Lines without a group, a counter name or a number are left out.
    EXPECT_TRUE(ParseProcSnmp6("6InReceives 1\nIp6 2\nIp6InReceives x\nIp6InReceives 1 2\n").empty());
}

TEST(TcpConnState, FollowsRfc1213ForEveryKernelState) {
    // include/net/tcp_states.h against RFC 1213 tcpConnState: LAST_ACK is 9 and CLOSING 10.
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {1, kTcpEstablished},
        {2, kTcpSynSent},
        {3, kTcpSynReceived},
        {4, kTcpFinWait1},
        {5, kTcpFinWait2},
        {6, kTcpTimeWait},
        {7, kTcpClosed},
        {8, kTcpCloseWait},
        {9, kTcpLastAck},
        {10, kTcpListen},
        {11, kTcpClosing},
        {12, kTcpSynReceived},
        {0, 0},
        {13, 0},
        {255, 0},
    };
    for (const auto& [kernel, mib] : cases) {
        EXPECT_EQ(TcpConnState(kernel), mib) << int{kernel};
    }
    EXPECT_EQ(kTcpLastAck, 9U);
    EXPECT_EQ(kTcpClosing, 10U);
}

}  // namespace
}  // namespace lp::mib
