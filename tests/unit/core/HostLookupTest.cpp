#include "core/HostLookup.h"

#include <sys/socket.h>
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "IsolatedResolver.h"
#include "core/Connect.h"
#include "core/FailureText.h"
#include "core/LookupPool.h"
#include "support/ResolverFiles.h"
#include "support/StopTiming.h"

namespace lp {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Lookups in these tests must never become DNS queries to the machine's name servers, so each one is
// made only when the hosts file is asked first and holds the answer.
bool HostsFileAskedFirst() {
    std::ifstream in("/etc/nsswitch.conf");
    for (std::string line; std::getline(in, line);) {
        const auto words = Words(line);
        if (!words.empty() && words[0] == "hosts:") {
            return words.size() > 1 && words[1] == "files";
        }
    }
    return false;
}

// Each line of /etc/hosts as its address and names.
std::vector<std::vector<std::string>> HostsLines() {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in("/etc/hosts");
    for (std::string line; std::getline(in, line);) {
        auto words = Words(line);
        if (words.size() > 1) {
            lines.push_back(std::move(words));
        }
    }
    return lines;
}

std::optional<Ipv4> HostsFileAddress(const std::string& name) {
    for (const auto& words : HostsLines()) {
        const auto address = ParseDottedIpv4(words[0]);
        if (address && std::find(words.begin() + 1, words.end(), name) != words.end()) {
            return address;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HostsFileName(Ipv4 address) {
    for (const auto& words : HostsLines()) {
        if (ParseDottedIpv4(words[0]) == address) {
            return words[1];
        }
    }
    return std::nullopt;
}

TEST(HostLookupTest, DottedTextNeedsNoLookup) {
    CancelToken cancelled;
    cancelled.Cancel();
    const AddressLookup lookup = LookupIPv4("192.0.2.7", cancelled);
    EXPECT_EQ(lookup.status, LookupStatus::Ok);
    EXPECT_EQ(lookup.address, 0xC0000207u);
}

TEST(HostLookupTest, EmptyNameIsNotFound) {
    CancelToken token;
    EXPECT_EQ(LookupIPv4("", token).status, LookupStatus::NotFound);
}

TEST(HostLookupTest, CancelledTokenEndsLookupsAtOnce) {
    CancelToken cancelled;
    cancelled.Cancel();
    EXPECT_EQ(LookupIPv4("localhost", cancelled).status, LookupStatus::Cancelled);
    EXPECT_EQ(LookupHostName(0x7F000001, cancelled).status, LookupStatus::Cancelled);
}

TEST(HostLookupTest, NameFromHostsFile) {
    const auto expected = HostsFileAddress("localhost");
    if (!HostsFileAskedFirst() || !expected) {
        GTEST_SKIP() << "localhost is not answered by /etc/hosts first; a lookup could reach a name server";
    }
    CancelToken token;
    const AddressLookup lookup = LookupIPv4("localhost", token);
    EXPECT_EQ(lookup.status, LookupStatus::Ok);
    EXPECT_EQ(ToDotted(lookup.address), ToDotted(*expected));
}

TEST(HostLookupTest, ReverseLookupFromHostsFile) {
    const auto expected = HostsFileName(0x7F000001);
    if (!HostsFileAskedFirst() || !expected) {
        GTEST_SKIP() << "127.0.0.1 is not answered by /etc/hosts first; a lookup could reach a name server";
    }
    CancelToken token;
    const NameLookup lookup = LookupHostName(0x7F000001, token);
    EXPECT_EQ(lookup.status, LookupStatus::Ok);
    EXPECT_EQ(lookup.name, *expected);
}

// Stops that race the helper thread's answer: either outcome is right, and the late answer must be
// dropped cleanly (the sanitizer builds watch the hand-over).
TEST(HostLookupTest, CancelRacingTheAnswer) {
    const auto expected = HostsFileAddress("localhost");
    if (!HostsFileAskedFirst() || !expected) {
        GTEST_SKIP() << "localhost is not answered by /etc/hosts first; a lookup could reach a name server";
    }
    const LookupPool lookups;
    int cancelled = 0;
    for (int i = 0; i < 40; ++i) {
        CancelToken token;
        std::thread stopper([&token, i] {
            std::this_thread::sleep_for(std::chrono::microseconds(i * 25));
            token.Cancel();
        });
        const AddressLookup lookup = LookupIPv4("localhost", token);
        stopper.join();
        if (lookup.status == LookupStatus::Cancelled) {
            ++cancelled;
            continue;
        }
        ASSERT_EQ(lookup.status, LookupStatus::Ok);
        EXPECT_EQ(lookup.address, *expected);
    }
    std::cout << "[ measured ] " << cancelled << " of 40 racing lookups were cancelled\n";
}

TEST(HostLookupTest, CancelEndsLookupWaitingForNameServer) {
    const std::string skipped = test::RunWithIsolatedResolver([] {
        const LookupPool lookups;  // its threads start in here, beside the test's resolver
        test::NxDomainResponder server(true);
        ASSERT_TRUE(server.IsListening());
        bool asked = false;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        const auto outcome = test::CancelWhenReady<LookupStatus>(
            [](const CancelToken& token) { return LookupIPv4("nowhere.invalid", token).status; },
            [&] {
                asked = server.QueriesSeen() > 0;
                return asked || std::chrono::steady_clock::now() > deadline;
            });
        ASSERT_TRUE(asked) << "the resolver never asked the test's name server";
        EXPECT_EQ(outcome.status, LookupStatus::Cancelled);
        EXPECT_LT(outcome.latency, test::kStopLatencyBound);
        test::ReportLatency("LookupIPv4", outcome.latency);

        // The held query is answered now, into a lookup nobody waits for any more; the next one is not held.
        server.Release();
        CancelToken token;
        EXPECT_EQ(LookupIPv4("other.invalid", token).status, LookupStatus::NotFound);
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
}

// Names with both families, one, or none, from a hosts file of the test's own in a namespace where no
// name server answers: each preference takes the family it names first and the other only when it allows.
TEST(HostLookupTest, FamilyPreferenceOrdersTheFamilies) {
    const std::string skipped = test::RunWithIsolatedResolver([] {
        const test::ResolverFiles files(
            "192.0.2.10 both.lp.test\n2001:db8::10 both.lp.test\n"
            "192.0.2.30 four.lp.test\n2001:db8::20 six.lp.test\n");
        ASSERT_TRUE(files.Ready());
        using enum FamilyPreference;
        const struct {
            const char* name;
            FamilyPreference preference;
            const char* expected;  // nullptr: NotFound
        } cases[] = {
            {"both.lp.test", Any, "192.0.2.10"},    {"both.lp.test", PreferV6, "2001:db8::10"},
            {"both.lp.test", V4Only, "192.0.2.10"}, {"both.lp.test", V6Only, "2001:db8::10"},
            {"six.lp.test", Any, "2001:db8::20"},   {"six.lp.test", PreferV6, "2001:db8::20"},
            {"six.lp.test", V4Only, nullptr},       {"six.lp.test", V6Only, "2001:db8::20"},
            {"four.lp.test", Any, "192.0.2.30"},    {"four.lp.test", PreferV6, "192.0.2.30"},
            {"four.lp.test", V4Only, "192.0.2.30"}, {"four.lp.test", V6Only, nullptr},
            {"none.lp.test", Any, nullptr},         {"2001:db8::5", Any, "2001:db8::5"},
            {"2001:db8::5", V4Only, nullptr},       {"192.0.2.5", V6Only, nullptr},
            {"192.0.2.5", PreferV6, "192.0.2.5"},   {"", Any, nullptr},
        };
        CancelToken token;
        for (const auto& [name, preference, expected] : cases) {
            SCOPED_TRACE(std::string(name) + " preference " + std::to_string(static_cast<int>(preference)));
            const IpLookup found = LookupAddress(Target::From(name), preference, token);
            ASSERT_EQ(found.status, expected != nullptr ? LookupStatus::Ok : LookupStatus::NotFound);
            if (expected != nullptr) {
                EXPECT_EQ(found.address.ToString(), expected);
            }
        }
        // The IPv4 calls of the tools not yet speaking IPv6 find what they found before, and never an IPv6
        // address in disguise.
        EXPECT_EQ(LookupIPv4("both.lp.test", token).address, 0xC000020Au);
        EXPECT_EQ(LookupIPv4("six.lp.test", token).status, LookupStatus::NotFound);
        EXPECT_EQ(LookupIPv4("2001:db8::5", token).status, LookupStatus::NotFound);
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
}

// A name whose only address is IPv6 is connected over IPv6; asking for IPv4 only finds nothing to connect.
// (Not ::1 in the hosts file: glibc answers an IPv4 query for such a name with 127.0.0.1.)
TEST(HostLookupTest, ConnectToReachesANameWithOnlyAnIpv6Address) {
    const std::string skipped = test::RunWithIsolatedResolver([] {
        const test::ResolverFiles files("2001:db8::7 six.lp.test\n");
        ASSERT_TRUE(files.Ready());
        ASSERT_EQ(std::system("ip addr add 2001:db8::7/128 dev lo nodad"), 0);
        Socket listener = Socket::Tcp(IpAddress::Family::V6);
        const IpAddress loopback = *IpAddress::ParseV6("2001:db8::7");
        ASSERT_EQ(listener.Bind(loopback, 0), IoStatus::Ok);
        ASSERT_EQ(::listen(listener.Fd(), 4), 0);
        std::uint16_t port = 0;
        ASSERT_TRUE(listener.LocalEndpoint(port));

        CancelToken token;
        Connection six = ConnectTo(Target::From("six.lp.test"), port, token);
        ASSERT_EQ(six.outcome, ConnectOutcome::Connected) << six.failure;
        EXPECT_EQ(six.address, loopback);
        Connection literal = ConnectTo(Target::From("[2001:db8::7]"), port, token);
        EXPECT_EQ(literal.outcome, ConnectOutcome::Connected) << literal.failure;
        const Connection four =
            ConnectTo(Target::From("six.lp.test"), port, token, false, FamilyPreference::V4Only);
        EXPECT_EQ(four.outcome, ConnectOutcome::Failed);
        EXPECT_EQ(four.failure, kNameNotFound);
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
}

TEST(HostLookupTest, ServiceNameFromServicesFileOrDecimal) {
    if (!std::ifstream("/etc/services")) {
        GTEST_SKIP() << "no /etc/services";
    }
    EXPECT_EQ(ServiceName(25), "smtp");
    EXPECT_EQ(ServiceName(53, "udp"), "domain");
    EXPECT_EQ(ServiceName(65000), "65000");
    EXPECT_EQ(ServiceName(0), "0");
}

TEST(HostLookupTest, LocalHostNameIsTheNodeName) {
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    EXPECT_EQ(LocalHostName(), names.nodename);
}

}  // namespace
}  // namespace lp
