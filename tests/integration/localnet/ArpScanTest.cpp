// ARP Scan and NetIP Information in a two-namespace network: a client 192.0.2.1 on a link with a host
// 192.0.2.2 of a known hardware address, which is also its gateway to 198.51.100.0/24 and beyond; the same
// of IPv6 with 2001:db8:20::1 and 2001:db8:20::2, the host the gateway to 2001:db8:21::/64 and beyond. The
// client also has an equal-cost route to 203.0.113.128/25 by the host and by 192.0.2.4, and two more links
// to the host whose names hold an escape sequence (203.0.113.33/28, the host .34 and fe80::34) and a
// Latin-1 letter (203.0.113.49/28, the host .50).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Command.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/NetNamespace.h"
#include "support/ParsedOutput.h"
#include "support/TempDir.h"
#include "tools/arpscan/engine/ArpScanEngine.h"
#include "tools/netipinfo/engine/NetIpInfoEngine.h"

namespace lp::arpscan {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHostMac = "02:00:00:00:20:02";
constexpr const char* kHostMacText = "02-00-00-00-20-02";
constexpr const char* kClientMac = "02:00:00:00:20:01";
// Interface names any local administrator may give: an escape sequence that turns a terminal red, and a
// Latin-1 letter (not UTF-8).
constexpr const char* kEscapeName = "e\x1b[31mx";
constexpr const char* kLatin1Name = "l\xe9";

struct LinkNetwork {
    test::NetNamespace client{"arpc"};
    test::NetNamespace host{"arph"};

    testing::AssertionResult Build() {
        if (auto created = test::CreateAll({&client, &host}); !created) {
            return created;
        }
        // Addresses usable at once: no duplicate address detection.
        for (const test::NetNamespace* ns : {&client, &host}) {
            for (const char* key : {"net.ipv6.conf.all.accept_dad", "net.ipv6.conf.default.accept_dad"}) {
                if (auto set = ns->SetSysctl(key, "0"); !set) {
                    return set;
                }
            }
        }
        return test::FirstFailure({
            test::ConnectVeth(client, "lp0", host, "lp1"),
            client.Run({"ip", "link", "set", "lp0", "address", kClientMac}),
            host.Run({"ip", "link", "set", "lp1", "address", kHostMac}),
            client.AddAddress("lp0", "192.0.2.1/24"),
            host.AddAddress("lp1", "192.0.2.2/24"),
            host.AddAddress("lo", "198.51.100.1/24"),
            client.AddRoute("198.51.100.0/24", "192.0.2.2"),
            client.AddRoute("default", "192.0.2.2"),
            client.AddAddress("lp0", "2001:db8:20::1/64"),
            host.AddAddress("lp1", "2001:db8:20::2/64"),
            host.AddAddress("lo", "2001:db8:21::1/64"),
            client.Run({"ip", "-6", "route", "add", "2001:db8:21::/64", "via", "2001:db8:20::2"}),
            client.Run({"ip", "-6", "route", "add", "default", "via", "2001:db8:20::2"}),
            client.Run({"ip", "route", "add", "203.0.113.128/25", "nexthop", "via", "192.0.2.2", "nexthop",
                        "via", "192.0.2.4"}),
            test::ConnectVeth(client, kEscapeName, host, "lp3"),
            client.AddAddress(kEscapeName, "203.0.113.33/28"),
            host.AddAddress("lp3", "203.0.113.34/28"),
            host.AddAddress("lp3", "fe80::34/64"),
            test::ConnectVeth(client, kLatin1Name, host, "lp5"),
            client.AddAddress(kLatin1Name, "203.0.113.49/28"),
            host.AddAddress("lp5", "203.0.113.50/28"),
        });
    }
};

std::unique_ptr<LinkNetwork> g_network;
[[maybe_unused]] const auto* const g_environment =
    testing::AddGlobalTestEnvironment(new test::NetworkEnvironment<LinkNetwork>(g_network));

class LocalNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_NE(g_network, nullptr);
    }
    static Result Query(const char* address, bool bestInterface, bool bestRoute) {
        const test::NetNamespaceScope scope(g_network->client);
        EXPECT_TRUE(scope.Entered());
        CancelToken cancel;
        return arpscan::Run({*ParseQueryAddress(address), bestInterface, bestRoute}, cancel);
    }
};

TEST_F(LocalNetTest, HostOnTheLinkAnswersWithItsHardwareAddress) {
    const Result result = Query("192.0.2.2", true, true);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.text.rfind("\r\n***** ARP Response *****\r\n\r\nIP Address: 192.0.2.2\r\nAdapter: " +
                                    std::string(kHostMacText) + "\r\n",
                                0),
              0U)
        << result.text;
    EXPECT_NE(result.text.find("***** Best Interface *****\r\n\r\nlp0\r\nType: Ethernet\r\nMTU: 1500\r\n"),
              std::string::npos)
        << result.text;
    EXPECT_NE(result.text.find("Address: 02-00-00-00-20-01\r\nAdministrative Status: Enabled\r\n"
                               "Operational Status: Operational\r\n\r\n\t\t\tSend\t\tReceive\r\n"),
              std::string::npos);
    EXPECT_NE(result.text.find("***** Best Route *****\r\n\r\nForward Destination: 192.0.2.0\r\n"
                               "Forward Mask: 255.255.255.0\r\nNext Hop: 0.0.0.0\r\n"
                               "Forward Type: Local Route (The next hop is the final destination)\r\n"
                               "Route Protocol: Local Interface\r\nInterface: lp0\r\n"),
              std::string::npos)
        << result.text;
}

TEST_F(LocalNetTest, AbsentHostGivesNoArpSection) {
    const auto start = Clock::now();
    const Result result = Query("192.0.2.3", false, false);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.text, "");
    std::cout << "[ measured ] ARP Scan of an absent host: " << took.count() << " ms\n";
}

// A neighbour entry answers only when the kernel confirms it in this query (REACHABLE) or it was set by
// hand: an entry it merely remembers (STALE, DELAY, PROBE) is asked again, and for a host that is gone the
// kernel's own probe fails, as `ip neigh` then shows.
TEST_F(LocalNetTest, NeighbourEntriesAnswerOnlyWhenTheKernelConfirmsThem) {
    const struct {
        const char* address;
        const char* state;  // as `ip neigh add ... nud STATE` sets it
        const char* lladdr;
        const char* answer;  // the "Adapter:" text, or nullptr for no answer
        const char* settled;
    } cases[] = {
        {"192.0.2.9", "stale", "02:00:5e:00:53:99", nullptr, "FAILED"},
        {"192.0.2.10", "delay", "02:00:5e:00:53:99", nullptr, "FAILED"},
        {"192.0.2.11", "probe", "02:00:5e:00:53:99", nullptr, "FAILED"},
        {"192.0.2.2", "stale", kHostMac, kHostMacText, "REACHABLE"},
        {"192.0.2.12", "permanent", "02:00:5e:00:53:12", "02-00-5E-00-53-12", "PERMANENT"},
    };
    std::vector<std::future<Result>> queries;
    for (const auto& c : cases) {
        ASSERT_TRUE(g_network->client.Run(
            {"ip", "neigh", "replace", c.address, "lladdr", c.lladdr, "dev", "lp0", "nud", c.state}));
    }
    const auto start = Clock::now();
    for (const auto& c : cases) {
        queries.push_back(std::async(std::launch::async, [&c] { return Query(c.address, false, false); }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Result result = queries[i].get();
        EXPECT_EQ(result.answered, c.answer != nullptr) << c.address << " " << c.state << "\n" << result.text;
        if (c.answer != nullptr) {
            EXPECT_NE(result.text.find(std::string("IP Address: ") + c.address + "\r\nAdapter: " + c.answer),
                      std::string::npos)
                << result.text;
        } else {
            EXPECT_EQ(result.text, "");
        }
        const test::CommandResult entry = g_network->client.RunIn({"ip", "neigh", "show", c.address});
        EXPECT_NE(entry.output.find(c.settled), std::string::npos) << c.address << ": " << entry.output;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The queries end with the kernel's verdict, not at the longest wait.
    EXPECT_LT(took.count(), kArpWaitLimitMs);
    std::cout << "[ measured ] ARP Scan of stale, delayed and probed entries at once: " << took.count()
              << " ms\n";
    for (const auto& c : cases) {
        if (std::string(c.address) != "192.0.2.2") {
            EXPECT_TRUE(g_network->client.Run({"ip", "neigh", "del", c.address, "dev", "lp0"}));
        }
    }
}

// The names of interfaces reach the report as text: an escape is shown, never sent to the terminal, and a
// Latin-1 name is read as Latin-1.
TEST_F(LocalNetTest, InterfaceNamesAreShownAsText) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"203.0.113.34", "e\\x1b[31mx"},
        {"203.0.113.50", "l\xc3\xa9"},
    };
    for (const auto& c : cases) {
        const Result result = Query(c.address, true, true);
        EXPECT_NE(result.text.find(std::string("***** Best Interface *****\r\n\r\n") + c.shown + "\r\n"),
                  std::string::npos)
            << result.text;
        EXPECT_NE(result.text.find(std::string("\r\nInterface: ") + c.shown + "\r\n"), std::string::npos)
            << result.text;
        EXPECT_EQ(test::FirstRawControl(result.text), "") << result.text;
    }
    // An address whose zone is such an interface.
    const Result zoned = Query((std::string("fe80::34%") + kEscapeName).c_str(), false, false);
    EXPECT_NE(zoned.text.find("IP Address: fe80::34%e\\x1b[31mx\r\n"), std::string::npos) << zoned.text;
    EXPECT_EQ(test::FirstRawControl(zoned.text), "") << zoned.text;

    const std::string cli = std::string(std::getenv("LP_BINARY_DIR") ? std::getenv("LP_BINARY_DIR") : ".") +
                            "/bin/linkprober-cli";
    const test::CommandResult run =
        g_network->client.RunIn({cli, "arpscan", "--best-interface", "--best-route", "203.0.113.34"});
    EXPECT_NE(run.output.find("\r\nInterface: e\\x1b[31mx\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(test::FirstRawControl(run.output), "") << run.output;
}

// Of an equal-cost route, the hop the kernel takes for the address is named, the one `ip route get` names.
TEST_F(LocalNetTest, MultipathRouteNamesTheHopTheKernelTakes) {
    std::map<std::string, std::string> addressByHop;
    for (int last = 129; last < 255 && addressByHop.size() < 2; ++last) {
        const std::string address = "203.0.113." + std::to_string(last);
        const test::CommandResult kernel = g_network->client.RunIn({"ip", "route", "get", address});
        for (const char* hop : {"192.0.2.2", "192.0.2.4"}) {
            if (kernel.output.find(std::string("via ") + hop + " dev lp0") != std::string::npos) {
                addressByHop.emplace(hop, address);
            }
        }
    }
    ASSERT_EQ(addressByHop.size(), 2U) << "the kernel took one hop for every address";
    for (const auto& [hop, address] : addressByHop) {
        const Result result = Query(address.c_str(), false, true);
        EXPECT_NE(result.text.find("Forward Destination: 203.0.113.128\r\nForward Mask: 255.255.255.128\r\n"
                                   "Next Hop: " +
                                   hop +
                                   "\r\nForward Type: Remote Route ( The next hop is not the final "
                                   "destination )\r\nRoute Protocol: Static Route\r\nInterface: lp0\r\n"),
                  std::string::npos)
            << address << "\n"
            << result.text;
    }
}

// Off the link, no ARP is asked; the route and interface are those `ip route get` names.
TEST_F(LocalNetTest, RemoteAddressShowsTheRouteTheKernelTakes) {
    const test::CommandResult kernel = g_network->client.RunIn({"ip", "route", "get", "198.51.100.7"});
    ASSERT_TRUE(kernel.Succeeded()) << kernel.output;
    EXPECT_NE(kernel.output.find("via 192.0.2.2 dev lp0"), std::string::npos) << kernel.output;

    const Result result = Query("198.51.100.7", true, true);
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.text.rfind("\r\n***** Best Interface *****\r\n\r\nlp0\r\n", 0), 0U) << result.text;
    EXPECT_NE(result.text.find("Forward Destination: 198.51.100.0\r\nForward Mask: 255.255.255.0\r\n"
                               "Next Hop: 192.0.2.2\r\n"
                               "Forward Type: Remote Route ( The next hop is not the final destination )\r\n"
                               "Route Protocol: Static Route\r\nInterface: lp0\r\n"),
              std::string::npos)
        << result.text;
    // The default route when nothing longer holds the address.
    EXPECT_NE(Query("203.0.113.9", false, true)
                  .text.find("Forward Destination: 0.0.0.0\r\nForward Mask: 0.0.0.0\r\n"),
              std::string::npos);
}

// An IPv6 address on the link is asked by neighbour discovery; the answer is the kernel's neighbour entry,
// as `ip -6 neigh` shows it.
TEST_F(LocalNetTest, Ipv6HostOnTheLinkAnswersNeighbourDiscovery) {
    const Result result = Query("2001:db8:20::2", true, true);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(
        result.text.rfind("\r\n***** Neighbor Discovery Response *****\r\n\r\nIP Address: 2001:db8:20::2\r\n"
                          "Adapter: " +
                              std::string(kHostMacText) + "\r\n",
                          0),
        0U)
        << result.text;
    const test::CommandResult neighbours =
        g_network->client.RunIn({"ip", "-6", "neigh", "show", "2001:db8:20::2"});
    EXPECT_NE(neighbours.output.find(std::string("lladdr ") + kHostMac), std::string::npos)
        << neighbours.output;
    EXPECT_NE(result.text.find("***** Best Interface *****\r\n\r\nlp0\r\nType: Ethernet\r\n"),
              std::string::npos);
    EXPECT_NE(result.text.find("***** Best Route *****\r\n\r\nForward Destination: 2001:db8:20::\r\n"
                               "Forward Mask: /64\r\nNext Hop: ::\r\n"
                               "Forward Type: Local Route (The next hop is the final destination)\r\n"
                               "Route Protocol: Local Interface\r\nInterface: lp0\r\n"),
              std::string::npos)
        << result.text;
    // A link-local address names its link by its zone.
    const test::CommandResult hostAddresses =
        g_network->host.RunIn({"ip", "-6", "-o", "addr", "show", "dev", "lp1", "scope", "link"});
    const std::size_t linkLocal = hostAddresses.output.find("fe80::");
    ASSERT_NE(linkLocal, std::string::npos) << hostAddresses.output;
    const std::string address =
        hostAddresses.output.substr(linkLocal, hostAddresses.output.find('/', linkLocal) - linkLocal);
    const Result zoned = Query((address + "%lp0").c_str(), false, false);
    EXPECT_TRUE(zoned.answered) << address;
    EXPECT_NE(zoned.text.find("IP Address: " + address + "%lp0\r\nAdapter: " + kHostMacText),
              std::string::npos)
        << zoned.text;
    // An address present on no host of the link: no answer, no section.
    const Result absent = Query("2001:db8:20::3", false, false);
    EXPECT_FALSE(absent.answered);
    EXPECT_EQ(absent.text, "");
}

TEST_F(LocalNetTest, RemoteIpv6AddressShowsTheRouteTheKernelTakes) {
    const Result result = Query("[2001:db8:21::7]", false, true);
    EXPECT_FALSE(result.answered);
    EXPECT_EQ(result.text,
              "\r\n***** Best Route *****\r\n\r\nForward Destination: 2001:db8:21::\r\nForward Mask: /64\r\n"
              "Next Hop: 2001:db8:20::2\r\n"
              "Forward Type: Remote Route ( The next hop is not the final destination )\r\n"
              "Route Protocol: Static Route\r\nInterface: lp0\r\n");
    EXPECT_NE(
        Query("2001:db8:99::1", false, true).text.find("Forward Destination: ::\r\nForward Mask: /0\r\n"),
        std::string::npos);
}

TEST_F(LocalNetTest, CommandLineRunsInTheNamespace) {
    const std::string cli = std::string(std::getenv("LP_BINARY_DIR") ? std::getenv("LP_BINARY_DIR") : ".") +
                            "/bin/linkprober-cli";
    test::CommandResult run = g_network->client.RunIn({cli, "arpscan", "192.0.2.2"});
    EXPECT_TRUE(run.Succeeded()) << run.output;
    EXPECT_NE(run.output.find("ARP Scan\r\n\r\n\r\n***** ARP Response *****"), std::string::npos)
        << run.output;
    run = g_network->client.RunIn({cli, "arpscan", "192.0.2.3"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("No ARP response from: 192.0.2.3"), std::string::npos);
    run = g_network->client.RunIn({cli, "arpscan", "2001:db8:20::2"});
    EXPECT_TRUE(run.Succeeded()) << run.output;
    EXPECT_NE(run.output.find("***** Neighbor Discovery Response *****"), std::string::npos) << run.output;
    run = g_network->client.RunIn({cli, "arpscan", "2001:db8:20::g"});
    EXPECT_EQ(run.exitCode, 2) << run.output;

    // --format json and csv, read back by python3.
    run = g_network->client.RunIn({cli, "arpscan", "--format", "json", "--best-interface", "2001:db8:20::2"});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    EXPECT_EQ(test::JsonQuery(run.output, "[(r['section'], r.get('Adapter')) for r in d['rows']]"),
              "[('Neighbor Discovery Response', '02-00-00-00-20-02'), ('Best Interface', None)]");
    EXPECT_EQ(test::JsonQuery(run.output, "d['rows'][1]['Interface'], d['rows'][1]['MTU']"), "('lp0', 1500)");
    EXPECT_EQ(test::JsonQuery(run.output, "type(d['rows'][1]['Bytes Send']).__name__"), "int");
    run = g_network->client.RunIn({cli, "arpscan", "--format", "csv", "192.0.2.2"});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    EXPECT_EQ(test::CsvQuery(run.output, "[(r['section'], r['IP Address'], r['Adapter']) for r in rows]"),
              "[('ARP Response', '192.0.2.2', '02-00-00-00-20-02')]");
    run = g_network->client.RunIn({cli, "netipinfo", "--format", "json", "--adapters"});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    EXPECT_EQ(
        test::JsonQuery(run.output, "[r['adapter'] for r in d['rows'] if '2001:db8:20::1' in r['line']]"),
        "['lp0']");
    run = g_network->client.RunIn({cli, "netipinfo", "--format", "csv", "--sockets"});
    ASSERT_TRUE(run.Succeeded()) << run.output;
    EXPECT_EQ(test::CsvQuery(run.output, "header, rows[-1]['line']"),
              "(['section', 'line'], 'System Status: Running')");
}

// The IPv6 address lines of an adapter of the client, as `ip -6 addr` lists its addresses.
std::string Ipv6AddressLines(const char* device) {
    const test::CommandResult run =
        g_network->client.RunIn({"ip", "-6", "-o", "addr", "show", "dev", device});
    std::string lines;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);) {
        // "3: lp0    inet6 2001:db8:20::1/64 scope global ..."
        std::istringstream words(line);
        std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
        const auto inet6 = std::find(word.begin(), word.end(), "inet6");
        if (inet6 == word.end() || inet6 + 3 >= word.end()) {
            continue;
        }
        const std::string& cidr = *(inet6 + 1);
        std::string scope = *(inet6 + 3);
        scope[0] = static_cast<char>(std::toupper(scope[0]));
        lines += "\tAddress: " + cidr.substr(0, cidr.find('/')) +
                 "\tPrefix Length: " + cidr.substr(cidr.find('/') + 1) + "\tScope: " + scope + "\r\n";
    }
    EXPECT_NE(lines.find("2001:db8:20::1\tPrefix Length: 64\tScope: Global"), std::string::npos)
        << run.output;
    return lines;
}

TEST_F(LocalNetTest, NetIpInformationOfTheNamespace) {
    ASSERT_TRUE(Query("192.0.2.2", false, false).answered);  // an entry in the ARP table
    test::TempDir dir;
    ASSERT_TRUE(dir.Write("resolv.conf", "domain lp.test\nnameserver 192.0.2.53\nnameserver 192.0.2.54\n"));
    DnsPaths paths;
    paths.resolvConf = dir.File("resolv.conf");
    paths.resolvedConf = dir.File("none");
    const netipinfo::Sections all{true, true, true, true, true};
    std::string text;
    {
        const test::NetNamespaceScope scope(g_network->client);
        text = netipinfo::Format(all, netipinfo::ReadSnapshot(all, paths));
    }
    const std::string expected[] = {
        "\r\n***** Adapter Information *****\r\n\r\nAdapter: lp0\r\nAddress: 02-00-00-00-20-01\r\nType: "
        "Ethernet\r\n"
        "DHCP: Disabled\r\nIP Address: 192.0.2.1\r\nCurrent IP Mask: 255.255.255.0\r\n\r\nIP Address "
        "List:\r\n"
        "\tAddress: 192.0.2.1\tMask: 255.255.255.0\r\n"
        "IPv6 Address List:\r\n" +
            Ipv6AddressLines("lp0") +
            "Gateway List:\r\n\t192.0.2.2\r\n"
            "Dynamic Host Configuration Protocol (DHCP) Server List:\r\n\t(none)\r\n\r\n"
            "Does not use  Windows Internet Name Service  (WINS)\r\n",
        "\r\n***** Interface Information *****\r\n\r\nlo\r\nType: Loopback\r\nMTU: 65536\r\n",
        "\r\n***** Network Parameters *****\r\n\r\nHost Name: ",
        "Domain Name: lp.test\r\nCurrent DNS Server: 192.0.2.53\r\nDNS Server "
        "List:\r\n\t192.0.2.53\r\n\t192.0.2.54\r\n"
        "DHCP Scope Name: (none)\r\nRouting is: Disabled\r\nProxy is: Disabled\r\nDNS is: Enabled\r\n",
        "\r\n***** Winsock Information *****\r\n\r\nVersion: ",
        "\r\n***** Local ARP Table *****\r\n\r\nIP Address: 192.0.2.2\r\nAdapter: 02-00-00-00-20-02\r\nType: "
        "Dynamic\r\n",
    };
    std::size_t at = 0;
    for (const std::string& piece : expected) {
        const std::size_t found = text.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece << "\nin:\n" << text;
        at = found == std::string::npos ? at : found + piece.size();
    }
    // No section asked, nothing printed.
    EXPECT_EQ(netipinfo::Format({}, netipinfo::ReadSnapshot({}, paths)), "");
    // A search line after the domain line names the domain (resolv.conf(5): the last one wins).
    ASSERT_TRUE(
        dir.Write("resolv.conf", "domain lp.test\nsearch a.example b.example\nnameserver 192.0.2.53\n"));
    const netipinfo::Sections parameters{false, false, true, false, false};
    EXPECT_NE(netipinfo::Format(parameters, netipinfo::ReadSnapshot(parameters, paths))
                  .find("\r\nDomain Name: a.example\r\n"),
              std::string::npos);
}

// -4 and -6: the adapter keeps only that family's addresses; the ARP table and gateways are IPv4's.
TEST_F(LocalNetTest, NetIpInformationOfOneFamily) {
    ASSERT_TRUE(Query("192.0.2.2", false, false).answered);
    const netipinfo::Sections all{true, true, true, true, true};
    std::string v4;
    std::string v6;
    {
        const test::NetNamespaceScope scope(g_network->client);
        const netipinfo::Snapshot snapshot = netipinfo::ReadSnapshot(all);
        v4 = netipinfo::Format(all, snapshot, {true, false});
        v6 = netipinfo::Format(all, snapshot, {false, true});
    }
    const struct {
        const std::string& text;
        const char* piece;
        bool shown;
    } cases[] = {
        {v4, "IP Address: 192.0.2.1\r\nCurrent IP Mask: 255.255.255.0\r\n\r\nIP Address List:\r\n", true},
        {v4, "Gateway List:\r\n\t192.0.2.2\r\nDynamic", true},
        {v4, "***** Local ARP Table *****", true},
        {v4, "IPv6 Address List:", false},
        {v6, "DHCP: Disabled\r\n\r\nIPv6 Address List:\r\n\tAddress: 2001:db8:20::1\tPrefix Length: 64",
         true},
        {v6, "\tScope: Link\r\nDynamic Host Configuration Protocol (DHCP) Server List:", true},
        {v6, "***** Interface Information *****", true},
        {v6, "192.0.2.1", false},
        {v6, "Gateway List:", false},
        {v6, "***** Local ARP Table *****", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.find(c.piece) != std::string::npos, c.shown) << c.piece << "\nin:\n" << c.text;
    }
}

}  // namespace
}  // namespace lp::arpscan
