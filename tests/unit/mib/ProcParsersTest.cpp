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
