#include <gtest/gtest.h>

#include <cerrno>

#include "Samples.h"
#include "mib/MibAccess.h"

namespace lp::mib {
namespace {

TableSources::Read FromSample(const char* name) {
    return [name](int&) { return std::optional<std::string>(test::Sample(name)); };
}

TableSources::Read Failing() {
    return [](int& error) {
        error = EACCES;
        return std::optional<std::string>();
    };
}

TableSources SampleSources() {
    return {FromSample("proc_net_snmp.txt"),  FromSample("proc_net_tcp.txt"),
            FromSample("proc_net_udp.txt"),   FromSample("links.bin"),
            FromSample("routes.bin"),         FromSample("neighbours.bin"),
            FromSample("proc_net_tcp6.txt"),  FromSample("proc_net_udp6.txt"),
            FromSample("proc_net_snmp6.txt"), FromSample("routes6.bin")};
}

std::vector<VarBind> Bindings(std::initializer_list<Oid> names) {
    std::vector<VarBind> bindings;
    for (const Oid& name : names) {
        bindings.push_back({name, {}});
    }
    return bindings;
}

// Every object from start while it stays under prefix, as GetNext gives them.
std::vector<VarBind> Walk(CMibAccess& mib, const Oid& start, const Oid& prefix) {
    std::vector<VarBind> objects;
    VarBind binding{start, {}};
    ErrorStatus status;
    while (mib.GetNext(binding, status) && IsUnder(binding.name, prefix)) {
        objects.push_back(binding);
    }
    return objects;
}

TEST(MibAccess, GetAnswersScalarsWithTheirTypesAndWholeValues) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    std::vector<VarBind> bindings =
        Bindings({Join(oid::kTcp, {5, 0}), Join(oid::kTcp, {9, 0}), Join(oid::kIp, {3, 0}),
                  Join(oid::kIp, {23, 0}), Join(oid::kIcmp, {26, 0}), Join(oid::kUdp, {4, 0})});
    ErrorStatus status;
    ASSERT_TRUE(mib.Get(bindings, status));
    EXPECT_EQ(bindings[0].value, (Value{kCounter, 205, {}}));
    EXPECT_EQ(bindings[1].value, (Value{kGauge, 209, {}}));
    EXPECT_EQ(bindings[2].value.number, 5000000003ULL);  // not wrapped at 2^32
    EXPECT_EQ(bindings[3].value, (Value{kCounter, 0, {}}));
    EXPECT_EQ(bindings[4].value.number, 126U);
    EXPECT_EQ(bindings[5].value.number, 304U);
}

TEST(MibAccess, GetNamesTheFirstBindingWithoutAnObject) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    ErrorStatus status;
    // tcp.13 itself is a table, not an instance; 1.3.6.1.2.1.8 lies outside every table.
    for (const Oid& missing : {Join(oid::kTcp, {13, 0}), Oid{1, 3, 6, 1, 2, 1, 8, 1, 0}, Oid{}}) {
        std::vector<VarBind> bindings = Bindings({Join(oid::kUdp, {1, 0}), missing});
        EXPECT_FALSE(mib.Get(bindings, status));
        EXPECT_EQ(status.status, kNoSuchName);
        EXPECT_EQ(status.index, 2U);
        EXPECT_EQ(bindings[0].value.number, 301U);
    }
}

TEST(MibAccess, AFailedSourceFailsItsRequestsOnlyAndInitAgentNeedsTheCounters) {
    TableSources sources = SampleSources();
    sources.tcp = Failing();
    CMibAccess mib(sources);
    ASSERT_TRUE(mib.InitAgent());
    VarBind binding{oid::kTcpConnEntry, {}};
    ErrorStatus status;
    EXPECT_FALSE(mib.GetNext(binding, status));
    EXPECT_EQ(status.status, kGenErr);
    EXPECT_EQ(mib.LastError(), EACCES);
    std::vector<VarBind> udp = Bindings({Join(oid::kUdp, {1, 0})});
    EXPECT_TRUE(mib.Get(udp, status));

    sources.snmp = Failing();
    CMibAccess noCounters(sources);
    EXPECT_FALSE(noCounters.InitAgent());
}

// The IPv6 tables come from the same snapshot: read once until the next InitAgent; a kernel without IPv6
// (no such file) has empty ones, while a table that cannot be read is a failure.
TEST(MibAccess, Ipv6TablesAreReadOncePerSnapshotAndAbsentMeansEmpty) {
    TableSources sources = SampleSources();
    int reads = 0;
    sources.tcp6 = [&reads](int&) {
        ++reads;
        return std::optional<std::string>(test::Sample("proc_net_tcp6.txt"));
    };
    sources.udp6 = [](int& error) {
        error = ENOENT;
        return std::optional<std::string>();
    };
    sources.routes6 = Failing();
    CMibAccess mib(sources);
    ASSERT_TRUE(mib.InitAgent());
    ASSERT_NE(mib.Tcp6(), nullptr);
    EXPECT_EQ(mib.Tcp6()->size(), 5U);
    EXPECT_EQ(reads, 1);
    ASSERT_NE(mib.Udp6(), nullptr);
    EXPECT_TRUE(mib.Udp6()->empty());
    EXPECT_EQ(mib.Routes6(), nullptr);
    EXPECT_EQ(mib.LastError(), EACCES);
    ASSERT_NE(mib.Snmp6(), nullptr);
    EXPECT_EQ(mib.Snmp6()->at("Udp6").at("NoPorts"), 8002U);
    ASSERT_TRUE(mib.InitAgent());
    ASSERT_NE(mib.Tcp6(), nullptr);
    EXPECT_EQ(reads, 2);
}

TEST(MibAccess, TcpConnTableWalksColumnByColumnInIndexOrderKeepingSharedIndexesApart) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    const std::vector<VarBind> objects = Walk(mib, oid::kTcpConnEntry, oid::kTcpConnEntry);
    // Seven sockets, five columns each; the two listeners on 127.0.0.1:8080 are both there.
    ASSERT_EQ(objects.size(), 35U);
    for (std::size_t i = 1; i < objects.size(); ++i) {
        EXPECT_LT(objects[i - 1].name, objects[i].name) << i;
    }
    std::vector<std::uint64_t> states;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(objects[i].name[9], 1U);
        states.push_back(objects[i].value.number);
    }
    // 0.0.0.0:22 first, then 127.0.0.1:8080 twice listening and once established, then 192.0.2.1.
    EXPECT_EQ(states, (std::vector<std::uint64_t>{kTcpListen, kTcpListen, kTcpListen, kTcpEstablished,
                                                  kTcpLastAck, kTcpClosing, kTcpTimeWait}));
    EXPECT_EQ(objects[7].value.type, kIpAddress);
    EXPECT_EQ(AddressOf(objects[8].value), 0x7F000001U);
    EXPECT_EQ(objects[14].value, (Value{kInteger, 22, {}}));

    // The walk leaves the table for tcpInErrs, the next object of the tcp group.
    VarBind last = objects.back();
    ErrorStatus status;
    ASSERT_TRUE(mib.GetNext(last, status));
    EXPECT_EQ(last.name, Join(oid::kTcp, {14, 0}));
}

TEST(MibAccess, GetNextAnswersFromAnyNameNotOnlyTheLastOneItGave) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    const std::vector<VarBind> objects = Walk(mib, oid::kTcpConnEntry, oid::kTcpConnEntry);
    ASSERT_EQ(objects.size(), 35U);
    ErrorStatus status;
    // Back to an earlier object, to a name between two objects, and to one given long before.
    for (const auto& [from, expected] :
         std::vector<std::pair<Oid, std::size_t>>{{objects[3].name, 4},
                                                  {Join(objects[10].name, {0}), 11},
                                                  {objects[0].name, 1},
                                                  {objects[1].name, 2}}) {
        VarBind binding{from, {}};
        ASSERT_TRUE(mib.GetNext(binding, status));
        EXPECT_EQ(binding.name, objects[expected].name);
        EXPECT_EQ(binding.value, objects[expected].value);
    }
    // A new snapshot answers the same name afresh.
    ASSERT_TRUE(mib.InitAgent());
    VarBind binding{objects[33].name, {}};
    ASSERT_TRUE(mib.GetNext(binding, status));
    EXPECT_EQ(binding.name, objects[34].name);
}

TEST(MibAccess, GetNextCrossesFromOneSourceToTheNextAndEndsAfterTheUdpTable) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    ErrorStatus status;
    // From the front of the tree: ifNumber, then the interfaces by their indexes.
    VarBind binding{{1, 3}, {}};
    ASSERT_TRUE(mib.GetNext(binding, status));
    EXPECT_EQ(binding.name, oid::kIfNumber);
    EXPECT_EQ(binding.value.number, 2U);
    // After the ip scalars before the route table comes the first route's destination: the default.
    binding = {Join(oid::kIp, {19, 0}), {}};
    ASSERT_TRUE(mib.GetNext(binding, status));
    EXPECT_EQ(binding.name, Join(oid::kIpRouteEntry, {1, 0, 0, 0, 0}));
    EXPECT_EQ(binding.value.type, kIpAddress);
    // The udp table's sockets, then nothing: the binding stays as it was.
    const std::vector<VarBind> udp = Walk(mib, oid::kUdpEntry, oid::kUdpEntry);
    ASSERT_EQ(udp.size(), 6U);
    binding = udp.back();
    EXPECT_FALSE(mib.GetNext(binding, status));
    EXPECT_EQ(status.status, kNoSuchName);
    EXPECT_EQ(binding.name, udp.back().name);
}

TEST(MibAccess, InterfaceRouteAndArpTablesFollowRfc1213) {
    CMibAccess mib(SampleSources());
    ASSERT_TRUE(mib.InitAgent());
    ErrorStatus status;
    std::vector<VarBind> interfaces = Bindings({Join(oid::kIfEntry, {6, 1}), Join(oid::kIfEntry, {6, 2}),
                                                Join(oid::kIfEntry, {2, 2}), Join(oid::kIfEntry, {4, 2})});
    ASSERT_TRUE(mib.Get(interfaces, status));
    EXPECT_EQ(interfaces[0].value, (Value{kOctetString, 0, {}}));  // loopback: no physical address
    EXPECT_EQ(interfaces[1].value.octets, std::string("\x02\0\0\0\0\x01", 6));
    EXPECT_EQ(interfaces[2].value.octets, "v0");
    EXPECT_EQ(interfaces[3].value.number, 1400U);

    // Only the main table's routes, by destination; local and broadcast routes stay out.
    const std::vector<VarBind> destinations = Walk(mib, oid::kIpRouteEntry, Join(oid::kIpRouteEntry, {1}));
    std::vector<std::uint32_t> found;
    for (const VarBind& destination : destinations) {
        found.push_back(AddressOf(destination.value));
    }
    EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 0xC0000200, 0xC6336400, 0xCB007107}));
    const Oid network = Join(oid::kIpRouteEntry, {0, 198, 51, 100, 0});
    std::vector<VarBind> route = Bindings({network, network, network, network});
    for (const auto& [binding, column] : {std::pair{0, 2U}, {1, 3U}, {2, 7U}, {3, 11U}}) {
        route[binding].name[9] = column;
    }
    ASSERT_TRUE(mib.Get(route, status));
    EXPECT_EQ(route[0].value.number, 2U);
    EXPECT_EQ(route[1].value.number, 50U);
    EXPECT_EQ(AddressOf(route[2].value), 0xC00002FDU);
    EXPECT_EQ(AddressOf(route[3].value), 0xFFFFFF00U);

    std::vector<VarBind> arp = Bindings({Join(oid::kIpNetToMediaEntry, {2, 2, 192, 0, 2, 10}),
                                         Join(oid::kIpNetToMediaEntry, {4, 2, 192, 0, 2, 10})});
    ASSERT_TRUE(mib.Get(arp, status));
    EXPECT_EQ(arp[0].value.octets, std::string("\x02\0\0\0\0\x0a", 6));
    EXPECT_EQ(arp[1].value.number, 4U);  // static
}

}  // namespace
}  // namespace lp::mib
