#include <gtest/gtest.h>

#include <cerrno>

#include "SampleMib.h"
#include "tools/netstat/engine/NetStatEngine.h"

namespace lp::netstat {
namespace {

std::string Text(mib::TableSources sources, unsigned mask) {
    CMibAccess mib(std::move(sources));
    std::string text;
    const CancelToken cancel;
    EXPECT_EQ(Run(
                  mib, mask, [&text](const std::string& line) { text += line + "\r\n"; }, cancel),
              Outcome::Finished);
    return text;
}

TEST(NetStatBlocks, TcpAndUdpBlocksPrintTheirCountersAsWritten) {
    EXPECT_EQ(Text(test::SampleSources(), kTcp | kUdp),
              "TCP Statistics:\r\n"
              "Active opens \t\t\t205\r\n"
              "Passive opens \t\t\t206\r\n"
              "Attempts Failed \t\t207\r\n"
              "Resets Established \t\t208\r\n"
              "Current Sessions Established \t209\r\n"
              "Segments Received \t\t210\r\n"
              "Segments Sent \t\t\t211\r\n"
              "Retransmitted Segments \t\t212\r\n"
              "\r\n"
              "UDP Statistics:\r\n"
              "Datagrams Received \t301\r\n"
              "No Ports \t\t302\r\n"
              "Receive Errors \t\t303\r\n"
              "Datagrams Sent \t\t304\r\n"
              "\r\n");
}

TEST(NetStatBlocks, IcmpShowsSentBeforeReceivedAndIpKeepsWideCounters) {
    const std::string text = Text(test::SampleSources(), kIcmp | kIp);
    EXPECT_EQ(text.find("ICMP Statistics:\r\n\t\t\t\tSend\tRecv\r\nMSGS \t\t\t\t114\t101\r\n"), 0U);
    EXPECT_NE(text.find("Information Replies \t\t126\t113\r\n\r\nIP Statistics:\r\n"), std::string::npos);
    EXPECT_NE(text.find("Packets Received \t\t5000000003\r\n"), std::string::npos);
    EXPECT_NE(text.find("Routing Discards \t\t0\r\nDiscarded Output Packets \t11\r\n"), std::string::npos);
}

TEST(NetStatBlocks, BlocksComeInTheirFixedOrderAndAFailedOneLeavesTheOthers) {
    mib::TableSources sources = test::SampleSources();
    sources.links = test::Failing(EACCES);
    const std::string text = Text(sources, kAll);
    const std::size_t tcp = text.find("TCP Statistics:");
    const std::size_t udp = text.find("UDP Statistics:");
    const std::size_t icmp = text.find("ICMP Statistics:");
    const std::size_t ip = text.find("IP Statistics:\r\n");
    EXPECT_TRUE(tcp == 0 && tcp < udp && udp < icmp && icmp < ip && ip != std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\n\r\nSNMP Error Status = 5 Index = 1\r\n")) << text;
    EXPECT_EQ(Text(test::SampleSources(), 0), "");
}

TEST(NetStatBlocks, InterfacesComeByTheirOwnIndexesHighestFirst) {
    const std::string text = Text(test::SampleSources(), kInterface);
    EXPECT_EQ(text.find("Interface Statistics:\r\nv0\r\n\t\tSend\tRecv\r\nBytes \t\t"), 0U);
    const std::size_t lo = text.find("\r\n\r\n\r\nlo\r\n");
    ASSERT_NE(lo, std::string::npos);
    EXPECT_NE(text.find("UnknownProtos \t0\t0\r\n\r\n\r\n", lo), std::string::npos);

    mib::TableSources none = test::SampleSources();
    none.links = test::FromBytes("");
    EXPECT_EQ(Text(none, kInterface), "Interface Statistics:\r\n");
}

TEST(NetStatBlocks, Ipv6GroupsFollowTheOthersLaidOutAsTheirIpv4Kin) {
    const std::string text = Text(test::SampleSources6(), kAll);
    const std::size_t ip6 = text.find("\r\nIPv6 Statistics:\r\nPackets Received \t\t6000000001\r\n");
    const std::size_t icmp6 =
        text.find("\r\nICMPv6 Statistics:\r\n\t\t\t\tSend\tRecv\r\nMSGS \t\t\t\t7014\t7001\r\n");
    const std::size_t udp6 = text.find(
        "\r\nUDPv6 Statistics:\r\nDatagrams Received \t8001\r\nNo Ports \t\t8002\r\n"
        "Receive Errors \t\t8003\r\nDatagrams Sent \t\t8004\r\n\r\n");
    ASSERT_NE(ip6, std::string::npos) << text;
    EXPECT_GT(ip6, text.find("Interface Statistics:"));
    EXPECT_TRUE(ip6 < icmp6 && icmp6 < udp6 && udp6 != std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Datagrams Sent \t\t8004\r\n\r\n"));
    EXPECT_NE(text.find("Neighbor Solicitations \t\t7136\t7135\r\n", icmp6), std::string::npos);
    EXPECT_NE(text.find("Received Packets Delivered \t6009\r\nOutput Requests \t\t6011\r\n", ip6),
              std::string::npos);

    // Each follows its group's box; the IPv4 blocks' text is what it was without IPv6.
    EXPECT_EQ(Text(test::SampleSources6(), kUdp), Text(test::SampleSources(), kUdp) + text.substr(udp6 + 2));
    EXPECT_EQ(Text(test::SampleSources6(), kTcp), Text(test::SampleSources(), kTcp));

    // A counter the kernel does not keep has no line; a kernel without IPv6 has no block.
    mib::TableSources sparse = test::SampleSources6();
    sparse.snmp6 = test::FromBytes("Udp6InDatagrams 5\nUdp6OutDatagrams 6\n");
    EXPECT_EQ(Text(sparse, kUdp | kIcmp).substr(Text(test::SampleSources(), kUdp | kIcmp).size()),
              "UDPv6 Statistics:\r\nDatagrams Received \t5\r\nDatagrams Sent \t\t6\r\n\r\n");
    sparse.snmp6 = test::Failing(EACCES);
    EXPECT_TRUE(Text(sparse, kUdp).ends_with("\r\n\r\nSNMP Error Status = 5 Index = 1\r\n"));
}

TEST(NetStatReport, IsTheTitleAnEmptyLineAndTheText) {
    EXPECT_EQ(Report("UDP Statistics:\r\n"), "Network Statistics\r\n\r\nUDP Statistics:\r\n");
}

}  // namespace
}  // namespace lp::netstat
