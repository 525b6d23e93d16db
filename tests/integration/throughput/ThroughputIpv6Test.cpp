// Throughput over IPv6: nginx on the loopback's IPv6 addresses, reached by address and by names from the
// test's own hosts file, with the family chosen by -4/-6 and by the preference of the page. The whole
// binary runs in the resolver sandbox: its own network namespace, where ::1, the documentation address
// added to its loopback and 127.0.0.0/8 are the test's alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LookupPool.h"
#include "core/Messages.h"
#include "dns/DnsMessage.h"
#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/WebServer.h"
#include "tools/throughput/engine/ThroughputEngine.h"
#include "tools/throughput/engine/ThroughputReport.h"

namespace lp::throughput {
namespace {

constexpr const char* kLoopback = "::1";
// The names' IPv6 address. Not ::1: for a name the hosts file gives ::1, glibc answers an IPv4 query with
// 127.0.0.1 as well.
constexpr const char* kNamedAddress = "2001:db8::16";
// Nothing listens here: over IPv4 the name with both families is refused.
constexpr const char* kSilentV4 = "127.0.116.9";
constexpr const char* kSixOnly = "six.lp.test";
constexpr const char* kBoth = "both.lp.test";

// The document names one object beside it and one on the other server of the same host.
const char* const kPage = "<img src=\"a.png\"><img src=\"http://both.lp.test:8081/b.png\">";

class ThroughputIpv6 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::IsRoot() || !test::IsExecutable(test::WebServer::kProgram)) {
            return;
        }
        s_ready = test::ResolverSandbox::Enter();
        const std::vector<std::string> add{"ip",  "addr", "add",  std::string(kNamedAddress) + "/128",
                                           "dev", "lo",   "nodad"};
        if (s_ready) {
            const test::CommandResult added = test::RunCommand(add);
            s_ready = added.Succeeded() ? testing::AssertionSuccess()
                                        : testing::AssertionFailure() << added.Describe(add);
        }
        if (s_ready) {
            const std::string named(kNamedAddress);
            s_ready = test::ResolverSandbox::SetHosts(named + " " + kSixOnly + "\n" + kSilentV4 + " " +
                                                      kBoth + "\n" + named + " " + kBoth + "\n");
        }
        // On every IPv6 address of the namespace: ::1 and kNamedAddress.
        s_document = std::make_unique<test::WebServer>("::", 8080);
        s_objects = std::make_unique<test::WebServer>("::", 8081);
        if (s_ready) {
            s_ready = s_document->Put("index.html", kPage) &&
                              s_document->Put("a.png", std::string(3000, 'a')) &&
                              s_objects->Put("b.png", std::string(5000, 'b'))
                          ? testing::AssertionSuccess()
                          : testing::AssertionFailure() << "cannot write the served files";
        }
        if (s_ready) {
            s_ready = s_document->Start();
        }
        if (s_ready) {
            s_ready = s_objects->Start();
        }
        // Certified for ::1 and one of the two names of kNamedAddress, not the other.
        s_tls = std::make_unique<test::WebServer>("::", 8443, true);
        s_tls->CertifyAlso("IP:::1");
        s_tls->CertifyAlso(std::string("DNS:") + kBoth);
        if (s_ready) {
            s_ready = s_tls->Put("a.png", std::string(3000, 'a')) ? s_tls->Start()
                                                                  : testing::AssertionFailure() << "no file";
        }
        s_ftp = std::make_unique<test::FtpServer>(kLoopback, 2121, "tester", "s3cret");
        if (s_ready) {
            s_ready = s_ftp->Put("file.bin", std::string(10000, 'f'))
                          ? s_ftp->Start()
                          : testing::AssertionFailure() << "no file";
        }
    }
    static void TearDownTestSuite() {
        s_ftp.reset();
        s_tls.reset();
        s_objects.reset();
        s_document.reset();
    }

    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(test::WebServer::kProgram);
        ASSERT_TRUE(s_ready);
    }

    struct Seen {
        Result result;
        std::vector<ListRow> rows;
        std::vector<std::string> resolved;  // the address of each connect tried, as "Resolved: " shows it
    };

    static Seen RunEngine(const std::string& typed, FamilyPreference family, const std::string& user = "",
                          const std::string& password = "", const std::string& caFile = "") {
        const std::optional<Url> url = CheckUrl(typed);
        EXPECT_TRUE(url) << typed;
        Seen seen;
        const Events events{
            [&seen](const std::string& status) {
                if (status.starts_with("Resolved: ")) {
                    seen.resolved.push_back(status.substr(10));
                }
            },
            [&seen](const Row& row, const Statistics&) { seen.rows.push_back(RowCells(row)); }};
        CancelToken cancel;
        seen.result =
            lp::throughput::Run({url.value_or(Url()), user, password, caFile, family}, events, cancel);
        return seen;
    }

    static inline testing::AssertionResult s_ready = testing::AssertionFailure();
    static inline std::unique_ptr<test::WebServer> s_document;
    static inline std::unique_ptr<test::WebServer> s_objects;
    static inline std::unique_ptr<test::WebServer> s_tls;
    static inline std::unique_ptr<test::FtpServer> s_ftp;
};

// The rows of kPage: the document, its object beside it and the one on port 8081.
void ExpectAllThreeRows(const std::vector<ListRow>& rows) {
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0][3], std::to_string(std::string(kPage).size()) + " bytes");
    EXPECT_EQ(rows[1][3], "3000 bytes");
    EXPECT_EQ(rows[2][3], "5000 bytes");
}

TEST_F(ThroughputIpv6, LiteralAndNameWithOnlyAnIpv6AddressFromTheCommandLine) {
    // The other server is reached by name: the literal's cases give the name's rows as well.
    for (const std::string typed :
         {"http://[::1]:8080/index.html", "[0:0::1]:8080/index.html", "http://six.lp.test:8080/index.html"}) {
        SCOPED_TRACE(typed);
        for (const std::vector<std::string>& family : {std::vector<std::string>{}, {"-6"}}) {
            std::vector<std::string> args{"throughput"};
            args.insert(args.end(), family.begin(), family.end());
            args.push_back(typed);
            const test::CliRun run = test::RunCli(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // The report quotes the URL as it was given.
            EXPECT_EQ(run.out.rfind("HTML Test\r\nURL: " + typed + "\r\n", 0), 0U) << run.out;
            EXPECT_NE(run.out.find("\t/index.html\t"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("3\thttp://both.lp.test:8081/b.png\t"), std::string::npos) << run.out;
        }
    }
}

TEST_F(ThroughputIpv6, EngineShowsTheIpv6AddressItConnectedTo) {
    const Seen seen = RunEngine("http://[0:0:0::1]:8080/index.html", FamilyPreference::Any);
    ASSERT_EQ(seen.result.outcome, Outcome::Done) << seen.result.failure;
    ExpectAllThreeRows(seen.rows);
    ASSERT_FALSE(seen.resolved.empty());
    EXPECT_EQ(seen.resolved.front(), "::1");  // RFC 5952, not as the URL wrote it
}

// Active mode over IPv6: the data connection is announced with EPRT (RFC 2428), as PORT cannot.
TEST_F(ThroughputIpv6, FtpDownloadInActiveMode) {
    const Seen seen = RunEngine(s_ftp->Url("file.bin"), FamilyPreference::Any, "tester", "s3cret");
    ASSERT_EQ(seen.result.outcome, Outcome::Done) << seen.result.failure;
    ASSERT_EQ(seen.rows.size(), 3U);
    EXPECT_EQ(seen.rows[0][3], "4096 bytes");
    EXPECT_EQ(seen.rows[2][3], "1808 bytes");
}

// -4 and -6: a name with only an IPv6 address has none for -4, and libcurl says so; an address of the
// other family is bad input before anything is sent.
TEST_F(ThroughputIpv6, FamilyOptionsOfTheCommandLine) {
    // The same words whether libcurl looked the name up (-4) or the preference's lookup did.
    const std::vector<std::string> unresolved[] = {{"-4", "http://six.lp.test:8080/index.html"},
                                                   {"http://nowhere.lp.test:8080/index.html"}};
    for (const std::vector<std::string>& args : unresolved) {
        std::vector<std::string> argv{"throughput"};
        argv.insert(argv.end(), args.begin(), args.end());
        const test::CliRun run = test::RunCli(argv);
        EXPECT_EQ(run.exitCode, 1);
        const std::string name = args.back().substr(7, args.back().find(':', 7) - 7);
        EXPECT_NE(run.err.find("Could not resolve host: " + name), std::string::npos) << run.err;
    }

    const struct {
        const char* family;
        const char* url;
        const char* warning;
    } mismatches[] = {
        {"-6", "http://127.0.0.1:8080/index.html", msg::kIpv4ButV6Only},
        {"-4", "http://[::1]:8080/index.html", msg::kIpv6ButV4Only},
        {"-4", "::1", msg::kIpv6ButV4Only},
    };
    for (const auto& [family, url, warning] : mismatches) {
        const test::CliRun run = test::RunCli({"throughput", family, url});
        EXPECT_EQ(run.exitCode, 2) << url;
        EXPECT_EQ(run.err, std::string(warning) + "\n");
        EXPECT_EQ(run.out, "");
    }

    // The name with both: -6 reaches the server, -4 only the address where nothing listens.
    EXPECT_EQ(test::RunCli({"throughput", "-6", "http://both.lp.test:8080/index.html"}).exitCode, 0);
    const test::CliRun refused = test::RunCli({"throughput", "-4", "http://both.lp.test:8080/index.html"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(kBoth), std::string::npos) << refused.err;
}

// A name with both families: IPv4 first, IPv6 once it is refused; under PreferV6 the IPv6 address only, for
// the document and for the object on the same host's other port.
TEST_F(ThroughputIpv6, PreferenceOrdersTheFamiliesOfAName) {
    const Seen plain = RunEngine("http://both.lp.test:8080/index.html", FamilyPreference::Any);
    ASSERT_EQ(plain.result.outcome, Outcome::Done) << plain.result.failure;
    ExpectAllThreeRows(plain.rows);
    const std::vector<std::string> fallback = {kSilentV4, kNamedAddress, kSilentV4, kNamedAddress};
    EXPECT_EQ(plain.resolved, fallback);

    const Seen six = RunEngine("http://both.lp.test:8080/index.html", FamilyPreference::PreferV6);
    ASSERT_EQ(six.result.outcome, Outcome::Done) << six.result.failure;
    ExpectAllThreeRows(six.rows);
    const std::vector<std::string> direct = {kNamedAddress, kNamedAddress};
    EXPECT_EQ(six.resolved, direct);
}

// HTTPS to a name whose IPv6 address the preference's lookup handed to libcurl: the certificate is still
// checked against the URL's name, so the other name of the same address is refused.
TEST_F(ThroughputIpv6, HttpsOverIpv6ChecksTheCertificateAgainstTheUrlsName) {
    const std::string ca = s_tls->Certificate();
    const Seen named = RunEngine("https://both.lp.test:8443/a.png", FamilyPreference::PreferV6, "", "", ca);
    ASSERT_EQ(named.result.outcome, Outcome::Done) << named.result.failure;
    ASSERT_EQ(named.rows.size(), 1U);
    EXPECT_EQ(named.rows[0][3], "3000 bytes");
    EXPECT_EQ(named.resolved, std::vector<std::string>{kNamedAddress});

    const Seen literal = RunEngine("https://[::1]:8443/a.png", FamilyPreference::Any, "", "", ca);
    ASSERT_EQ(literal.result.outcome, Outcome::Done) << literal.result.failure;
    EXPECT_EQ(literal.rows.size(), 1U);

    for (const FamilyPreference family : {FamilyPreference::PreferV6, FamilyPreference::V6Only}) {
        const Seen other = RunEngine("https://six.lp.test:8443/a.png", family, "", "", ca);
        EXPECT_EQ(other.result.outcome, Outcome::Failed);
        EXPECT_TRUE(other.rows.empty());
        EXPECT_NE(other.result.failure.find("six.lp.test"), std::string::npos) << other.result.failure;
    }
    const Seen untrusted = RunEngine("https://both.lp.test:8443/a.png", FamilyPreference::PreferV6);
    EXPECT_EQ(untrusted.result.outcome, Outcome::Failed);
    EXPECT_TRUE(untrusted.rows.empty());
}

// The type asked by a DNS query (A 1, AAAA 28), 0 when the datagram is not one.
int QueryType(const std::string& datagram) {
    const std::optional<DnsMessage> query = DnsMessage::FromBytes({datagram.begin(), datagram.end()});
    const std::optional<DnsRecord> question = query ? query->GetRecord(1, 0) : std::nullopt;
    return question ? question->type : 0;
}

// The preference's own lookup of a name asks for both families at once, as libcurl's own lookup would, and
// ends at a Stop though the name server it waits for never answers (the sandbox's resolv.conf names
// 127.0.0.1). Asked one after the other, the AAAA query would wait for the A query's timeout of seconds.
TEST_F(ThroughputIpv6, LookupAsksBothFamiliesAtOnceAndEndsAtAStop) {
    const LookupPool lookups;
    test::UdpResponder silent("127.0.0.1", 53);
    ASSERT_TRUE(silent.Start());
    const std::optional<Url> url = CheckUrl("http://unanswered.lp.test/");
    ASSERT_TRUE(url);
    const auto bothAsked = [&] {
        std::set<int> types;
        for (const auto& datagram : silent.Received()) {
            types.insert(QueryType(datagram.bytes));
        }
        return types.contains(1) && types.contains(28);
    };
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = test::CancelWhenReady<Outcome>(
        [&](const CancelToken& cancel) {
            return lp::throughput::Run({*url, "", "", "", FamilyPreference::PreferV6}, {}, cancel).outcome;
        },
        [&] { return bothAsked() || std::chrono::steady_clock::now() - start > std::chrono::seconds(2); });
    EXPECT_TRUE(bothAsked());
    ASSERT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.status, Outcome::Cancelled);
    EXPECT_LT(outcome.latency, test::kStopLatencyBound);
    test::ReportLatency("Throughput stop while a name is looked up", outcome.latency);
}

}  // namespace
}  // namespace lp::throughput
