#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NamespaceCli.h"
#include "core/HostLookup.h"
#include "mib/ProcParsers.h"
#include "support/Environment.h"
#include "support/NetNamespace.h"

namespace lp::test {
namespace {

constexpr const char* kHostMac = "02-00-00-00-0A-01";

// A host namespace with lo and a0 (02:00:00:00:0a:01, MTU 1400, 192.0.2.1/24, behind an index gap) wired
// to a peer (192.0.2.2), a default route, a network route with a metric, a host route and a route on lo.
struct LocalNetwork {
    NetNamespace host{"mibhost"};
    NetNamespace peer{"mibpeer"};

    testing::AssertionResult Build() {
        if (auto made = CreateAll({&host, &peer}); !made) {
            return made;
        }
        return FirstFailure({
            // A link made and removed first leaves a gap in the indexes, as on any machine that has run a
            // while.
            host.Run({"ip", "link", "add", "gap0", "type", "veth", "peer", "name", "gap1"}),
            host.Run({"ip", "link", "del", "gap0"}),
            ConnectVeth(host, "a0", peer, "b0"),
            host.Run({"ip", "link", "set", "a0", "address", "02:00:00:00:0a:01", "mtu", "1400"}),
            host.AddAddress("a0", "192.0.2.1/24"),
            peer.AddAddress("b0", "192.0.2.2/24"),
            host.AddRoute("default", "192.0.2.2"),
            host.Run({"ip", "route", "add", "198.51.100.0/24", "via", "192.0.2.2", "metric", "77"}),
            host.AddRoute("203.0.113.7", "192.0.2.2"),
            host.Run({"ip", "route", "add", "203.0.113.128/25", "dev", "lo"}),
        });
    }
};

std::unique_ptr<LocalNetwork> g_network;
[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new NetworkEnvironment<LocalNetwork>(g_network));

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in At(const char* address, std::uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    return where;
}

FileDescriptor Bound(int type, const char* address, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET, type, 0));
    const sockaddr_in where = At(address, port);
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    EXPECT_EQ(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0)
        << address << port;
    if (type == SOCK_STREAM) {
        EXPECT_EQ(::listen(fd.Get(), 8), 0);
    }
    return fd;
}

FileDescriptor Connected(const char* address, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in where = At(address, port);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0)
        << address << port;
    return fd;
}

// The sockets of the host: TCP listeners on 0.0.0.0:8080 and 127.0.0.1:9090, a loopback connection to
// 9090, a connection from the peer to 8080 (its peer end lives in the peer's namespace), UDP sockets on
// 0.0.0.0:5353 and 127.0.0.1:40002.
struct HostSockets {
    std::vector<FileDescriptor> fds;

    HostSockets() {
        {
            NetNamespaceScope inHost(g_network->host);
            fds.push_back(Bound(SOCK_STREAM, "0.0.0.0", 8080));
            fds.push_back(Bound(SOCK_STREAM, "127.0.0.1", 9090));
            fds.push_back(Connected("127.0.0.1", 9090));
            fds.emplace_back(::accept(fds[1].Get(), nullptr, nullptr));
            fds.push_back(Bound(SOCK_DGRAM, "0.0.0.0", 5353));
            fds.push_back(Bound(SOCK_DGRAM, "127.0.0.1", 40002));
        }
        {
            NetNamespaceScope inPeer(g_network->peer);
            fds.push_back(Connected("192.0.2.1", 8080));
        }
        fds.emplace_back(::accept(fds[0].Get(), nullptr, nullptr));
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// ss's state words and the page's names for them.
std::string StateName(const std::string& ss) {
    static const std::map<std::string, std::string> names{
        {"LISTEN", "LISTENING"},     {"ESTAB", "ESTABLISHED"},     {"TIME-WAIT", "TIME_WAIT"},
        {"SYN-SENT", "SYN_SENT"},    {"SYN-RECV", "SEN_RECEIVED"}, {"FIN-WAIT-1", "FIN_WAIT"},
        {"FIN-WAIT-2", "FIN_WAIT2"}, {"CLOSE-WAIT", "CLOSE_WAIT"}, {"LAST-ACK", "LAST_ACK"},
        {"CLOSING", "CLOSING"},      {"UNCONN", "CLOSED"}};
    const auto found = names.find(ss);
    return found == names.end() ? "?" + ss : found->second;
}

const std::map<std::string, std::string> kNames{{"192.0.2.1", "hostside.test"},
                                                {"192.0.2.2", "peerside.test"}};

// "address:port" from ss as the page names it, by the local or the remote rule.
std::string EndPoint(const std::string& ss, bool local, const char* protocol) {
    const std::size_t colon = ss.rfind(':');
    const std::string address = ss.substr(0, colon);
    const std::string port = ss.substr(colon + 1);
    std::string host = address;
    if (local && (address == "0.0.0.0" || address == "127.0.0.1")) {
        host = LocalHostName();
    } else if (!local && address == "127.0.0.1") {
        host = "localhost";
    } else if (kNames.count(address) != 0) {
        host = kNames.at(address);
    }
    if (!local && address == "0.0.0.0") {
        return host + ":0";
    }
    return host + ":" + ServiceName(static_cast<std::uint16_t>(std::stoi(port)), protocol);
}

// Each socket ss lists, as the row the page should show.
std::vector<std::string> ExpectedRows(const std::string& ssOutput, const char* protocol) {
    std::vector<std::string> rows;
    for (const std::string& line : Lines(ssOutput)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() < 5 || words[0] == "State") {
            continue;
        }
        if (std::string(protocol) == "tcp") {
            rows.push_back("TCP\t" + EndPoint(words[3], true, "tcp") + "\t" +
                           EndPoint(words[4], false, "tcp") + "\t" + StateName(words[0]) + "\t");
        } else {
            rows.push_back("UDP\t" + EndPoint(words[3], true, "udp") + "\t*:*\t\t");
        }
    }
    return rows;
}

class LocalTools : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(g_network);
        ASSERT_TRUE(m_cli.Ok());
        m_names = std::make_unique<NamespaceNames>(g_network->host,
                                                   "192.0.2.1 hostside.test\n192.0.2.2 peerside.test\n");
        ASSERT_TRUE(m_names->Ok());
    }

    CliRun Cli(const std::vector<std::string>& args) { return m_cli.Run(g_network->host, args); }
    std::string InHost(const std::vector<std::string>& argv) { return g_network->host.RunIn(argv).output; }

    NamespaceCli m_cli;
    // Reverse lookups in the host find these names and ask no name server.
    std::unique_ptr<NamespaceNames> m_names;
};

TEST_F(LocalTools, ConnectionsListEverySocketSsListsOnceWithItsEndPointsAndState) {
    const HostSockets sockets;
    const CliRun run = Cli({"connections"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shown = Lines(run.out);
    std::vector<std::string> expected = ExpectedRows(InHost({"ss", "-4", "-tan"}), "tcp");
    const std::vector<std::string> udp = ExpectedRows(InHost({"ss", "-4", "-uan"}), "udp");
    expected.insert(expected.end(), udp.begin(), udp.end());
    ASSERT_GE(expected.size(), 7U);  // 2 listeners, 3 ends of connections, 2 UDP sockets
    for (const std::string& row : expected) {
        EXPECT_EQ(std::count(shown.begin(), shown.end(), row), 1) << row << "\n" << run.out;
    }
    // The title, an empty line, the header, then one row per socket and nothing else.
    EXPECT_EQ(shown.size(), expected.size() + 3) << run.out;
    EXPECT_NE(
        run.out.find("TCP\t" + LocalHostName() + ":" + ServiceName(8080, "tcp") + "\t0.0.0.0:0\tLISTENING"),
        std::string::npos);
    EXPECT_NE(run.out.find("\thostside.test:" + ServiceName(8080, "tcp") + "\tpeerside.test:"),
              std::string::npos);
}

TEST_F(LocalTools, ConnectionsOfUdpAloneShowNoTcpRow) {
    const HostSockets sockets;
    const CliRun run = Cli({"connections", "--udp"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t rows = 0;
    for (const std::string& line : Lines(run.out)) {
        EXPECT_NE(line.rfind("TCP", 0), 0U) << line;
        if (line.rfind("UDP\t", 0) == 0) {
            EXPECT_NE(line.find("\t*:*\t\t"), std::string::npos) << line;
            ++rows;
        }
    }
    EXPECT_EQ(rows, ExpectedRows(InHost({"ss", "-4", "-uan"}), "udp").size());
    EXPECT_GE(rows, 2U);
}

// The printed counters lie between the kernel's figures read just before and just after; the namespace
// carries no traffic but what the test makes, so in practice they are equal.
TEST_F(LocalTools, NetworkStatisticsPrintTheKernelsCounters) {
    const HostSockets sockets;  // some TCP traffic to count
    const mib::SnmpCounters before = mib::ParseProcSnmp(InHost({"cat", "/proc/net/snmp"}));
    const CliRun run = Cli({"netstat", "--groups", "tcp,udp,icmp,ip"});
    const mib::SnmpCounters after = mib::ParseProcSnmp(InHost({"cat", "/proc/net/snmp"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct Line {
        const char* label;
        const char* group;
        const char* counter;
    };
    const Line lines[] = {{"Active opens \t\t\t", "Tcp", "ActiveOpens"},
                          {"Passive opens \t\t\t", "Tcp", "PassiveOpens"},
                          {"Current Sessions Established \t", "Tcp", "CurrEstab"},
                          {"Segments Received \t\t", "Tcp", "InSegs"},
                          {"Segments Sent \t\t\t", "Tcp", "OutSegs"},
                          {"Datagrams Received \t", "Udp", "InDatagrams"},
                          {"Datagrams Sent \t\t", "Udp", "OutDatagrams"},
                          {"Packets Received \t\t", "Ip", "InReceives"},
                          {"Output Requests \t\t", "Ip", "OutRequests"}};
    for (const Line& line : lines) {
        const std::size_t at = run.out.find(std::string("\n") + line.label);
        ASSERT_NE(at, std::string::npos) << line.label;
        const std::uint64_t printed = std::stoull(run.out.substr(at + 1 + std::string(line.label).size()));
        EXPECT_GE(printed, before.at(line.group).at(line.counter)) << line.label;
        EXPECT_LE(printed, after.at(line.group).at(line.counter)) << line.label;
    }
    EXPECT_GE(before.at("Tcp").at("CurrEstab"), 2U);
    const std::size_t icmp = run.out.find("\nMSGS \t\t\t\t");
    ASSERT_NE(icmp, std::string::npos);
    EXPECT_EQ(run.out.substr(icmp + 10, run.out.find('\r', icmp) - icmp - 10),
              std::to_string(after.at("Icmp").at("OutMsgs")) + "\t" +
                  std::to_string(after.at("Icmp").at("InMsgs")));
}

TEST_F(LocalTools, NetworkStatisticsListInterfacesByTheirRealIndexesHighestFirst) {
    const std::string sys = "/sys/class/net/a0/statistics/";
    const auto counter = [this, &sys](const char* name) { return std::stoull(InHost({"cat", sys + name})); };
    const std::uint64_t sentBefore = counter("tx_bytes");
    const std::uint64_t receivedBefore = counter("rx_bytes");
    const CliRun run = Cli({"netstat", "--groups", "if"});
    const std::uint64_t sentAfter = counter("tx_bytes");
    const std::uint64_t receivedAfter = counter("rx_bytes");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // ip's one-line list, "INDEX: NAME[@PEER]: ...", in index order.
    std::vector<std::string> names;
    for (const std::string& line : Lines(InHost({"ip", "-o", "link"}))) {
        const std::vector<std::string> words = Words(line);
        if (words.size() > 1) {
            names.insert(names.begin(), words[1].substr(0, words[1].find_first_of("@:")));
        }
    }
    ASSERT_EQ(names, (std::vector<std::string>{"a0", "lo"}));
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 22U);
    EXPECT_EQ(lines[2], "Interface Statistics:");
    EXPECT_EQ(lines[3], "a0");
    EXPECT_EQ(lines[13], "lo");
    // The peer's own chatter (IPv6 neighbour discovery) may arrive meanwhile.
    const std::vector<std::string> bytes = Words(lines[5]);
    ASSERT_EQ(bytes.size(), 3U) << lines[5];
    EXPECT_EQ(bytes[0], "Bytes");
    EXPECT_GE(std::stoull(bytes[1]), sentBefore);
    EXPECT_LE(std::stoull(bytes[1]), sentAfter);
    EXPECT_GE(std::stoull(bytes[2]), receivedBefore);
    EXPECT_LE(std::stoull(bytes[2]), receivedAfter);
}

TEST_F(LocalTools, RouteTableAgreesWithIpRoute) {
    const CliRun run = Cli({"routes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shown = Lines(run.out);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "127.0.0.1\tlo\t"), 1) << run.out;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(kHostMac) + "\ta0\t"), 1) << run.out;

    std::size_t routes = 0;
    for (const std::string& line : Lines(InHost({"ip", "-4", "route", "show", "table", "main"}))) {
        const std::vector<std::string> words = Words(line);
        if (words.empty()) {
            continue;
        }
        std::string destination = words[0] == "default" ? "0.0.0.0/0" : words[0];
        if (destination.find('/') == std::string::npos) {
            destination += "/32";
        }
        const int prefix = std::stoi(destination.substr(destination.find('/') + 1));
        const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
        std::string gateway = "0.0.0.0";
        std::string device;
        std::string metric = "0";
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            gateway = words[i] == "via" ? words[i + 1] : gateway;
            device = words[i] == "dev" ? words[i + 1] : device;
            metric = words[i] == "metric" ? words[i + 1] : metric;
        }
        const std::string interfaceText = device == "a0" ? kHostMac : "00-00-00-00-00-00";
        const std::string row = destination.substr(0, destination.find('/')) + "\t" + ToDotted(mask) + "\t" +
                                gateway + "\t" + interfaceText + "\t" + metric + "\t";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), row), 1) << row << "\n" << run.out;
        ++routes;
    }
    EXPECT_EQ(routes, 5U);
    // The title, an empty line, the interface list (label, header, 2 rows), two empty lines, the route
    // list (label, header, one row per route).
    EXPECT_EQ(shown.size(), 2 + 4 + 2 + 2 + routes) << run.out;
}

}  // namespace
}  // namespace lp::test
