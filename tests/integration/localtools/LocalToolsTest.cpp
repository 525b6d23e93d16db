#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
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
#include "support/ParsedOutput.h"

namespace lp::test {
namespace {

constexpr const char* kHostMac = "02-00-00-00-0A-01";

// A host namespace with lo and a0 (02:00:00:00:0a:01, MTU 1400, 192.0.2.1/24, behind an index gap) wired
// to a peer (192.0.2.2), a default route, a network route with a metric, a host route and a route on lo;
// and the same of IPv6: 2001:db8:1::1/64 beside the peer's 2001:db8:1::2, a default route, a network route
// with a metric, a host route and a route on lo.
struct LocalNetwork {
    NetNamespace host{"mibhost"};
    NetNamespace peer{"mibpeer"};

    testing::AssertionResult Build() {
        if (auto made = CreateAll({&host, &peer}); !made) {
            return made;
        }
        // Addresses usable at once, link-local ones included: no duplicate address detection.
        for (const NetNamespace* ns : {&host, &peer}) {
            for (const char* key : {"net.ipv6.conf.all.accept_dad", "net.ipv6.conf.default.accept_dad"}) {
                if (auto set = ns->SetSysctl(key, "0"); !set) {
                    return set;
                }
            }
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
            host.AddAddress("a0", "2001:db8:1::1/64"),
            peer.AddAddress("b0", "2001:db8:1::2/64"),
            host.Run({"ip", "-6", "route", "add", "default", "via", "2001:db8:1::2"}),
            host.Run({"ip", "-6", "route", "add", "2001:db8:2::/48", "via", "2001:db8:1::2", "metric", "77"}),
            host.Run({"ip", "-6", "route", "add", "2001:db8:3::7", "via", "2001:db8:1::2"}),
            host.Run({"ip", "-6", "route", "add", "2001:db8:4::/64", "dev", "lo"}),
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

sockaddr_in6 At6(const char* address, std::uint16_t port) {
    sockaddr_in6 where{};
    where.sin6_family = AF_INET6;
    where.sin6_port = htons(port);
    ::inet_pton(AF_INET6, address, &where.sin6_addr);
    return where;
}

FileDescriptor Bound6(int type, const char* address, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET6, type, 0));
    const sockaddr_in6 where = At6(address, port);
    EXPECT_EQ(::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0)
        << address << port;
    if (type == SOCK_STREAM) {
        EXPECT_EQ(::listen(fd.Get(), 8), 0);
    }
    return fd;
}

FileDescriptor Connected6(const char* address, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET6, SOCK_STREAM, 0));
    const sockaddr_in6 where = At6(address, port);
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

// The same of IPv6: TCP listeners on [::]:8081 (dual-stack) and [::1]:9091, a loopback connection to
// 9091, a connection from the peer to 2001:db8:1::1:8081, a connection from 127.0.0.1 to the dual-stack
// listener (an IPv6 socket on ::ffff:127.0.0.1), UDP sockets on [::]:5354 and [2001:db8:1::1]:40003.
struct HostSockets6 {
    std::vector<FileDescriptor> fds;

    HostSockets6() {
        {
            NetNamespaceScope inHost(g_network->host);
            fds.push_back(Bound6(SOCK_STREAM, "::", 8081));
            fds.push_back(Bound6(SOCK_STREAM, "::1", 9091));
            fds.push_back(Connected6("::1", 9091));
            fds.emplace_back(::accept(fds[1].Get(), nullptr, nullptr));
            fds.push_back(Bound6(SOCK_DGRAM, "::", 5354));
            fds.push_back(Bound6(SOCK_DGRAM, "2001:db8:1::1", 40003));
            fds.push_back(Connected("127.0.0.1", 8081));
            fds.emplace_back(::accept(fds[0].Get(), nullptr, nullptr));
        }
        {
            NetNamespaceScope inPeer(g_network->peer);
            fds.push_back(Connected6("2001:db8:1::1", 8081));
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

const std::map<std::string, std::string> kNames{
    {"192.0.2.1", "hostside.test"}, {"192.0.2.2", "peerside.test"}, {"2001:db8:1::2", "peerside6.test"}};

// An IPv6 "address:port" from ss as the page names it: ss writes a dual-stack wildcard as "*" and other
// addresses in brackets; the page names :: and ::1 by the IPv4 rules and shows an address without a name
// in brackets.
std::string EndPoint6(const std::string& ss, bool local, const char* protocol) {
    const std::size_t colon = ss.rfind(':');
    std::string address = ss.substr(0, colon);
    const std::string port = ss.substr(colon + 1);
    if (address == "*") {
        address = "::";
    } else if (address.front() == '[') {
        address = address.substr(1, address.size() - 2);
    }
    std::string host = "[" + address + "]";
    if (local && (address == "::" || address == "::1" || address == "::ffff:127.0.0.1")) {
        host = LocalHostName();
    } else if (!local && (address == "::1" || address == "::ffff:127.0.0.1")) {
        host = "localhost";
    } else if (kNames.count(address) != 0) {
        host = kNames.at(address);
    }
    if (!local && address == "::") {
        return host + ":0";
    }
    return host + ":" + ServiceName(static_cast<std::uint16_t>(std::stoi(port)), protocol);
}

// "address:port" from ss as the page names it, by the local or the remote rule.
std::string EndPoint(const std::string& ss, bool local, const char* protocol) {
    if (ss.find('[') != std::string::npos || ss.starts_with("*:") || ss.starts_with("::")) {
        return EndPoint6(ss, local, protocol);
    }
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

// Each unicast route `ip -6 route` lists in the main table, as the page shows it.
std::vector<std::string> Ipv6RouteRows() {
    std::vector<std::string> rows;
    for (const std::string& line :
         Lines(g_network->host.RunIn({"ip", "-6", "route", "show", "table", "main"}).output)) {
        const std::vector<std::string> words = Words(line);
        static const char* const kOtherTypes[] = {"unreachable", "blackhole", "prohibit", "throw",
                                                  "anycast",     "multicast", "local"};
        if (words.empty() || std::count(std::begin(kOtherTypes), std::end(kOtherTypes), words[0]) != 0) {
            continue;
        }
        std::string destination = words[0] == "default" ? "::/0" : words[0];
        if (destination.find('/') == std::string::npos) {
            destination += "/128";
        }
        std::string gateway = "::";
        std::string device;
        std::string metric = "0";
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            gateway = words[i] == "via" ? words[i + 1] : gateway;
            device = words[i] == "dev" ? words[i + 1] : device;
            metric = words[i] == "metric" ? words[i + 1] : metric;
        }
        const std::size_t slash = destination.find('/');
        const std::string interfaceText = device == "a0"    ? kHostMac
                                          : gateway == "::" ? "00-00-00-00-00-00"
                                                            : gateway;
        rows.push_back(destination.substr(0, slash) + "\t" + destination.substr(slash) + "\t" + gateway +
                       "\t" + interfaceText + "\t" + metric + "\t");
    }
    return rows;
}

class LocalTools : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(g_network);
        ASSERT_TRUE(m_cli.Ok());
        m_names = std::make_unique<NamespaceNames>(
            g_network->host,
            "192.0.2.1 hostside.test\n192.0.2.2 peerside.test\n2001:db8:1::2 peerside6.test\n");
        ASSERT_TRUE(m_names->Ok());
    }

    CliRun Cli(const std::vector<std::string>& args) { return m_cli.Run(g_network->host, args); }
    std::string InHost(const std::vector<std::string>& argv) { return g_network->host.RunIn(argv).output; }

    // The rows of the sockets ss lists in the host, in the page's order: TCP, then UDP, of one family.
    std::vector<std::string> SsRows(const char* family) {
        std::vector<std::string> rows = ExpectedRows(InHost({"ss", family, "-tan"}), "tcp");
        const std::vector<std::string> udp = ExpectedRows(InHost({"ss", family, "-uan"}), "udp");
        rows.insert(rows.end(), udp.begin(), udp.end());
        return rows;
    }

    NamespaceCli m_cli;
    // Reverse lookups in the host find these names and ask no name server.
    std::unique_ptr<NamespaceNames> m_names;
};

TEST_F(LocalTools, ConnectionsListEverySocketSsListsOnceWithItsEndPointsAndState) {
    const HostSockets sockets;
    const CliRun run = Cli({"connections"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shown = Lines(run.out);
    std::vector<std::string> expected = SsRows("-4");
    ASSERT_GE(expected.size(), 7U);  // 2 listeners, 3 ends of connections, 2 UDP sockets
    // IPv6 sockets an earlier test left waiting (TIME_WAIT) are listed too.
    const std::vector<std::string> ipv6 = SsRows("-6");
    expected.insert(expected.end(), ipv6.begin(), ipv6.end());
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

TEST_F(LocalTools, ConnectionsListIpv6SocketsAfterTheIpv4OnesAsSsShowsThem) {
    const HostSockets6 sockets;
    const CliRun run = Cli({"connections"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shown = Lines(run.out);
    const std::vector<std::string> ipv4 = SsRows("-4");
    const std::vector<std::string> ipv6 = SsRows("-6");
    // 2 listeners, 2 ends of the loopback connection, the accepted ends of the peer's and of the IPv4
    // client's connections, 2 UDP sockets.
    ASSERT_GE(ipv6.size(), 8U);
    ASSERT_EQ(shown.size(), 3 + ipv4.size() + ipv6.size()) << run.out;
    const auto ipv6Rows = shown.begin() + 3 + static_cast<std::ptrdiff_t>(ipv4.size());
    for (const std::string& row : ipv4) {
        EXPECT_EQ(std::count(shown.begin() + 3, ipv6Rows, row), 1) << row << "\n" << run.out;
    }
    for (const std::string& row : ipv6) {
        EXPECT_EQ(std::count(ipv6Rows, shown.end(), row), 1) << row << "\n" << run.out;
    }
    const std::string port = ServiceName(8081, "tcp");
    EXPECT_NE(run.out.find("TCP\t" + LocalHostName() + ":" + port + "\t[::]:0\tLISTENING"),
              std::string::npos);
    // An address without a name is shown in brackets; the peer's has one in the hosts file.
    EXPECT_NE(run.out.find("\t[2001:db8:1::1]:" + port + "\tpeerside6.test:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("UDP\t[2001:db8:1::1]:" + ServiceName(40003, "udp") + "\t*:*\t\t"),
              std::string::npos);
}

// --format json and csv read back by python3, -4 and -6 choosing the family of the rows.
TEST_F(LocalTools, ConnectionsAndRoutesAsJsonAndCsvWithTheFamilyAsked) {
    const HostSockets sockets;
    const HostSockets6 sockets6;
    CliRun run = Cli({"connections", "--format", "json", "-6"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out, "d['tool'], d['inputs']['family']"), "('connections', 'ipv6')");
    EXPECT_EQ(JsonQuery(run.out, "len(d['rows'])"), std::to_string(SsRows("-6").size())) << run.out;
    EXPECT_EQ(JsonQuery(run.out, "sorted(set(r['family'] for r in d['rows']))"), "['ipv6']");
    EXPECT_EQ(JsonQuery(run.out,
                        "[(r['state'], r['remoteAddress'], r['remotePort']) for r in d['rows'] "
                        "if r['localPort'] == 8081 and r['localAddress'] == '::']"),
              "[('LISTENING', '::', 0)]");
    EXPECT_EQ(
        JsonQuery(run.out, "[(r['remote'], r['state']) for r in d['rows'] if r['protocol'] == 'UDP'][0]"),
        "('*:*', None)");

    run = Cli({"connections", "--format", "csv", "-4", "--udp"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CsvQuery(run.out, "header"),
              "['protocol', 'family', 'localAddress', 'localPort', 'local', 'remoteAddress', 'remotePort', "
              "'remote', 'state']");
    EXPECT_EQ(CsvQuery(run.out, "sorted((r['localAddress'], r['localPort']) for r in rows)"),
              "[('0.0.0.0', '5353'), ('127.0.0.1', '40002')]");

    run = Cli({"routes", "--format", "json", "-6"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out, "len([r for r in d['rows'] if r['list'] == 'route'])"),
              std::to_string(Ipv6RouteRows().size()));
    EXPECT_EQ(JsonQuery(run.out,
                        "[(r['prefixLength'], r['gateway'], r['metric'], r['netmask']) for r in "
                        "d['rows'] if r.get('destination') == '2001:db8:2::']"),
              "[(48, '2001:db8:1::2', 77, None)]");
    EXPECT_EQ(JsonQuery(run.out, "sorted(r['description'] for r in d['rows'] if r['list'] == 'interface')"),
              "['a0', 'lo']");
    run = Cli({"routes", "--format", "csv", "-4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CsvQuery(run.out,
                       "[(r['destination'], r['prefixLength'], r['metric']) for r in rows "
                       "if r['list'] == 'route' and r['metric'] != '0']"),
              "[('198.51.100.0', '24', '77')]");
    EXPECT_EQ(CsvQuery(run.out, "len([r for r in rows if r['list'] == 'route'])"), "5");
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

TEST_F(LocalTools, NetworkStatisticsPrintTheKernelsIpv6CountersAfterTheOthers) {
    const HostSockets6 sockets;  // TCP over IPv6, neighbour discovery with the peer
    {
        // The kernel counts a datagram received when it is read.
        NetNamespaceScope inHost(g_network->host);
        const FileDescriptor sender(::socket(AF_INET6, SOCK_DGRAM, 0));
        const sockaddr_in6 to = At6("2001:db8:1::1", 40003);
        ASSERT_EQ(::sendto(sender.Get(), "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 1);
        pollfd ready{sockets.fds[5].Get(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 2000), 1);
        char byte = 0;
        ASSERT_EQ(::recv(sockets.fds[5].Get(), &byte, 1, 0), 1);
    }
    const auto snmp6 = [this] { return mib::ParseProcSnmp6(InHost({"cat", "/proc/net/snmp6"})); };
    const mib::SnmpCounters before = snmp6();
    const CliRun run = Cli({"netstat", "--groups", "tcp,udp,icmp,ip"});
    const mib::SnmpCounters after = snmp6();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::size_t ip6 = run.out.find("\nIPv6 Statistics:\r\n");
    const std::size_t icmp6 = run.out.find("\nICMPv6 Statistics:\r\n");
    const std::size_t udp6 = run.out.find("\nUDPv6 Statistics:\r\n");
    ASSERT_TRUE(ip6 != std::string::npos && icmp6 != std::string::npos && udp6 != std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.find("\nIP Statistics:") < ip6 && ip6 < icmp6 && icmp6 < udp6) << run.out;
    struct Line {
        std::size_t block;
        const char* label;
        const char* group;
        const char* counter;
    };
    const Line lines[] = {{ip6, "Packets Received \t\t", "Ip6", "InReceives"},
                          {ip6, "Output Requests \t\t", "Ip6", "OutRequests"},
                          {ip6, "Multicast Sent \t\t\t", "Ip6", "OutMcastPkts"},
                          {icmp6, "MSGS \t\t\t\t", "Icmp6", "OutMsgs"},
                          {icmp6, "Neighbor Solicitations \t\t", "Icmp6", "OutNeighborSolicits"},
                          {udp6, "Datagrams Received \t", "Udp6", "InDatagrams"},
                          {udp6, "Datagrams Sent \t\t", "Udp6", "OutDatagrams"}};
    for (const Line& line : lines) {
        const std::size_t at = run.out.find(std::string("\n") + line.label, line.block);
        ASSERT_NE(at, std::string::npos) << line.label;
        const std::uint64_t printed = std::stoull(run.out.substr(at + 1 + std::string(line.label).size()));
        EXPECT_GE(printed, before.at(line.group).at(line.counter)) << line.label;
        EXPECT_LE(printed, after.at(line.group).at(line.counter)) << line.label;
    }
    EXPECT_GE(before.at("Udp6").at("InDatagrams"), 1U);
    EXPECT_GE(before.at("Icmp6").at("OutMsgs"), 1U);
}

TEST_F(LocalTools, NetworkStatisticsAsJsonAndCsvKeepTheirNumbers) {
    const CliRun run = Cli({"netstat", "--format", "json", "--groups", "udp,icmp,if"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out, "[g for g in dict.fromkeys(r['group'] for r in d['rows'])]"),
              "['UDP', 'ICMP', 'Interface', 'ICMPv6', 'UDPv6']");
    EXPECT_EQ(JsonQuery(run.out,
                        "[type(r['value']).__name__ for r in d['rows'] "
                        "if r['group'] == 'UDPv6' and r['counter'] == 'Datagrams Received']"),
              "['int']");
    EXPECT_EQ(JsonQuery(run.out,
                        "[(type(r['sent']), type(r['received'])) == (int, int) for r in d['rows'] "
                        "if r['group'] == 'ICMPv6' and r['counter'] == 'MSGS']"),
              "[True]");
    EXPECT_EQ(
        JsonQuery(run.out, "sorted(set(r['interface'] for r in d['rows'] if r['group'] == 'Interface'))"),
        "['a0', 'lo']");
    // One family: the other's IP, ICMP and UDP groups go; TCP and the interfaces count both, so stay.
    const struct {
        const char* family;
        const char* groups;
    } families[] = {{"-4", "['TCP', 'UDP', 'ICMP', 'IP', 'Interface']"},
                    {"-6", "['TCP', 'Interface', 'IPv6', 'ICMPv6', 'UDPv6']"}};
    for (const auto& [family, groups] : families) {
        const CliRun one = Cli({"netstat", "--format", "json", family});
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(JsonQuery(one.out, "[g for g in dict.fromkeys(r['group'] for r in d['rows'])]"), groups)
            << family;
    }
    const CliRun csv = Cli({"netstat", "--format", "csv", "--groups", "tcp"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(CsvQuery(csv.out, "header"), "['group', 'counter', 'value']");
    EXPECT_EQ(CsvQuery(csv.out, "[r['counter'] for r in rows][:2]"), "['Active opens', 'Passive opens']");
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
    // list (label, header, one row per route, the IPv6 ones after the IPv4 ones).
    EXPECT_EQ(shown.size(), 2 + 4 + 2 + 2 + routes + Ipv6RouteRows().size()) << run.out;
}

TEST_F(LocalTools, RouteTableListsTheIpv6RoutesOfIpAfterTheIpv4Ones) {
    const CliRun run = Cli({"routes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> shown = Lines(run.out);
    const std::vector<std::string> expected = Ipv6RouteRows();
    // The network and host routes, on the link, via the peer and on lo, the default route, fe80::/64.
    ASSERT_GE(expected.size(), 6U);
    ASSERT_GE(shown.size(), expected.size());
    const auto ipv6Rows = shown.end() - static_cast<std::ptrdiff_t>(expected.size());
    for (const std::string& row : expected) {
        EXPECT_EQ(std::count(ipv6Rows, shown.end(), row), 1) << row << "\n" << run.out;
    }
    EXPECT_EQ(*(ipv6Rows - 1), "203.0.113.128\t255.255.255.128\t0.0.0.0\t00-00-00-00-00-00\t0\t") << run.out;
    EXPECT_NE(run.out.find("\n2001:db8:2::\t/48\t2001:db8:1::2\t" + std::string(kHostMac) + "\t77\t"),
              std::string::npos);
}

}  // namespace
}  // namespace lp::test
