// linkprober-cli nslookup against nsd and a scripted server, and beside dig asking nsd the same questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <tuple>

#include "SandboxedNsd.h"
#include "dns/DnsTypes.h"
#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/DnsResponder.h"
#include "support/DnsWireBuilder.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"

namespace lp {
namespace {

using test::CliRun;
using test::DnsMessageBuilder;
using test::DnsWriter;
using test::RunCli;

constexpr const char* kDig = "/usr/bin/dig";
constexpr const char* kScripted = "127.0.103.4";

class NsLookupCli : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(test::kNsdProgram);
        ASSERT_TRUE(test::SandboxedNsd::Ready());
    }
};

// One answer record in dig's terms: owner (lower case, no final dot), TTL, type, data as dig writes it.
using Answer = std::tuple<std::string, std::string, std::string, std::string>;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// How our verbose line of one type reads as dig's presentation: its fields in dig's order, the groups of
// `names` (digits, 1-based) being names, which dig writes with their final dot.
struct DigForm {
    const char* type;
    const char* line;
    const char* names;
};

// The record data lines of our verbose text in dig's presentation; TXT and HINFO strings quoted as dig does.
std::string AsDigData(const std::string& type, const std::string& data) {
    static const DigForm forms[] = {
        {"A", R"(IP Address: (\S+))", ""},
        {"NS", R"(Authoritative Host: (\S+))", "1"},
        {"CNAME", R"(Conical Name: (\S+))", "1"},
        {"PTR", R"(PTR Domain: (\S+))", "1"},
        {"MX", R"(Preference: (\d+)  Exchange Host: (\S+))", "2"},
        {"SOA",
         R"(Name Server: (\S+)   Mailbox: (\S+)\nSerial: (\d+)  Refresh: (\d+)  Retry: (\d+)\n)"
         R"(Expire: (\d+)  Minimum: (\d+))",
         "12"},
        {"HINFO", R"(Host Information: CPU=(.*), OS=(.*))", ""},
        {"MINFO", R"(Mailbox Owner: (\S+)   Error Mailbox: (\S+))", "12"},
        {"TXT", R"((.*))", ""},
        {"AAAA", R"(IPv6 Address: (\S+))", ""},
        {"SRV", R"(Priority: (\d+)  Weight: (\d+)  Port: (\d+)  Target: (\S+))", "4"},
        {"NAPTR",
         R"(Order: (\d+)  Preference: (\d+)  Flags: (".*")  Services: (".*")  Regexp: (".*")  Replacement: (\S+))",
         "6"},
        {"DS", R"(Key Tag: (\d+)  Algorithm: (\d+)  Digest Type: (\d+)  Digest: (\w+))", ""},
        {"SSHFP", R"(Algorithm: (\d+)  Fingerprint Type: (\d+)  Fingerprint: (\w+))", ""},
        {"RRSIG",
         R"(Type Covered: (\S+)  Algorithm: (\d+)  Labels: (\d+)  Original TTL: (\d+)  Expiration: (\d+)  )"
         R"(Inception: (\d+)  Key Tag: (\d+)  Signer: (\S+))",
         "8"},
        {"NSEC", R"(Next Domain: (\S+)  Types: (.*))", "1"},
        {"DNSKEY", R"(Flags: (\d+)  Protocol: (\d+)  Algorithm: (\d+)  Key Tag: (\d+))", ""},
        {"TLSA", R"(Usage: (\d+)  Selector: (\d+)  Matching Type: (\d+)  Data: (\w+))", ""},
        {"SVCB", R"(Priority: (\d+)  Target: (\S+)  Parameters: (.*))", "2"},
        {"HTTPS", R"(Priority: (\d+)  Target: (\S+)  Parameters: (.*))", "2"},
        {"CAA", R"(Flags: (\d+)  Tag: (\S+)  Value: (".*"))", ""},
    };
    for (const DigForm& form : forms) {
        std::smatch match;
        if (type != form.type || !std::regex_match(data, match, std::regex(form.line))) {
            continue;
        }
        std::string out;
        for (std::size_t group = 1; group < match.size(); ++group) {
            std::string field = match[group];
            if (std::string_view(form.names).find(static_cast<char>('0' + group)) != std::string_view::npos) {
                field = field == "." ? field : field + ".";
            } else if (type == "HINFO" || type == "TXT") {
                field = "\"" + field + "\"";
            }
            out += out.empty() || field.empty() ? field : " " + field;
        }
        return out;
    }
    return "(unread " + type + ": " + data + ")";
}

std::vector<Answer> OurAnswers(const std::string& report) {
    std::vector<Answer> answers;
    bool inAnswers = false;
    std::string type;
    std::string data;
    const auto flush = [&] {
        if (!type.empty()) {
            std::get<3>(answers.back()) = AsDigData(type, data);
        }
        type.clear();
        data.clear();
    };
    static const std::regex summary(R"(Name=(\S*)  Type=(\w+), Class=1, TTL=(\d+), RDLENGTH=\d+)");
    for (const std::string& line : Lines(report)) {
        std::smatch match;
        if (line.ends_with("Section:")) {
            flush();
            inAnswers = line == "Answer Section:";
        } else if (inAnswers && std::regex_match(line, match, summary)) {
            flush();
            answers.emplace_back(Lower(match[1]), match[3], match[2], "");
            type = match[2];
        } else if (inAnswers && !type.empty() && !line.empty()) {
            data += (data.empty() ? "" : "\n") + line;
        }
    }
    flush();
    std::sort(answers.begin(), answers.end());
    return answers;
}

std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) {
        tokens.push_back(token);
    }
    return tokens;
}

// dig's data in the form of ours: TXT strings joined as one (as the page shows them); hexadecimal data
// that dig splits into blocks joined again; RRSIG without its signature and DNSKEY with the key id dig
// gives in its comment instead of the key, as our summary lines have them.
std::string AsOurFields(const std::string& type, std::string rdata) {
    std::smatch match;
    if (type == "DNSKEY" &&
        std::regex_search(rdata, match, std::regex(R"(^(\d+ \d+ \d+) .*key id = (\d+))"))) {
        return std::string(match[1]) + " " + std::string(match[2]);
    }
    rdata = rdata.substr(0, rdata.find(" ;"));  // a comment of +rrcomments
    const std::vector<std::string> tokens = Tokens(rdata);
    const std::pair<const char*, std::size_t> fixedFields[] = {
        {"DS", 3}, {"SSHFP", 2}, {"TLSA", 3}, {"RRSIG", 8}};
    for (const auto& [name, count] : fixedFields) {
        if (type == name && tokens.size() > count) {
            std::string out;
            for (std::size_t i = 0; i < count; ++i) {
                out += tokens[i] + " ";
            }
            for (std::size_t i = count; i < tokens.size() && type != "RRSIG"; ++i) {
                out += tokens[i];
            }
            return type == "RRSIG" ? out.substr(0, out.size() - 1) : out;
        }
    }
    if (type == "TXT") {
        static const std::regex quoted(R"("((?:[^"\\]|\\.)*)\")");
        std::string joined;
        for (auto it = std::sregex_iterator(rdata.begin(), rdata.end(), quoted); it != std::sregex_iterator();
             ++it) {
            joined += (*it)[1];
        }
        return "\"" + joined + "\"";
    }
    return rdata;
}

std::vector<Answer> DigAnswers(const std::string& name, const std::string& type) {
    const test::CommandResult dig = test::RunCommand({kDig, "@127.0.53.1", "+norecurse", "+noall", "+answer",
                                                      "+rrcomments", "+time=2", "+tries=1", name, type},
                                                     10000);
    EXPECT_TRUE(dig.Succeeded()) << dig.Describe({"dig", name, type});
    std::vector<Answer> answers;
    std::istringstream lines(dig.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string owner, ttl, recordClass, recordType, rdata;
        if (!(fields >> owner >> ttl >> recordClass >> recordType) || line.starts_with(";")) {
            continue;
        }
        std::getline(fields >> std::ws, rdata);
        owner = Lower(owner.ends_with(".") ? owner.substr(0, owner.size() - 1) : owner);
        answers.emplace_back(owner, ttl, recordType, AsOurFields(recordType, rdata));
    }
    std::sort(answers.begin(), answers.end());
    return answers;
}

TEST_F(NsLookupCli, AnswersAgreeWithDig) {
    LP_SKIP_UNLESS_INSTALLED(std::string(kDig));
    const struct {
        const char* ours;
        const char* digs;
        const char* type;
    } cases[] = {
        {"host.lp.test", "host.lp.test", "A"},
        {"lp.test", "lp.test", "NS"},
        {"www.lp.test", "www.lp.test", "CNAME"},
        {"lp.test", "lp.test", "SOA"},
        {"192.0.2.10", "10.2.0.192.in-addr.arpa", "PTR"},
        {"host.lp.test", "host.lp.test", "HINFO"},
        {"minfo.lp.test", "minfo.lp.test", "MINFO"},
        {"lp.test", "lp.test", "MX"},
        {"lp.test", "lp.test", "TXT"},
        {"dkim.types.test", "dkim.types.test", "TXT"},
        {"v6.types.test", "v6.types.test", "AAAA"},
        {"_sip._tcp.types.test", "_sip._tcp.types.test", "SRV"},
        {"_none._tcp.types.test", "_none._tcp.types.test", "SRV"},
        {"naptr.types.test", "naptr.types.test", "NAPTR"},
        {"ds.types.test", "ds.types.test", "DS"},
        {"host.types.test", "host.types.test", "SSHFP"},
        {"types.test", "types.test", "RRSIG"},
        {"types.test", "types.test", "NSEC"},
        {"dskey.types.test", "dskey.types.test", "DNSKEY"},
        {"_443._tcp.types.test", "_443._tcp.types.test", "TLSA"},
        {"svc.types.test", "svc.types.test", "SVCB"},
        {"types.test", "types.test", "HTTPS"},
        {"types.test", "types.test", "CAA"},
        {"2001:db8::1", "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa", "PTR"},
        {"big.wire.test", "big.wire.test", "TXT"},  // over 512 octets: both ask again over TCP
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ours) + " " + c.type);
        const CliRun cli =
            RunCli({"nslookup", "--type", c.type, "--server", "127.0.53.1", "--verbose", c.ours});
        ASSERT_EQ(cli.exitCode, 0) << cli.err;
        const std::vector<Answer> ours = OurAnswers(cli.out);
        EXPECT_FALSE(ours.empty()) << cli.out;
        EXPECT_EQ(ours, DigAnswers(c.digs, c.type)) << cli.out;
    }
}

// nsd on ::1 as well: a server named on the command line or listed in resolv.conf is reached over IPv6,
// its AAAA and ip6.arpa answers agree with dig's, and GetHostByName gives a name with only IPv6 addresses.
TEST_F(NsLookupCli, NameServerOverIpv6) {
    LP_SKIP_UNLESS_INSTALLED(kDig);
    test::NsdServer six("::1", {});
    ASSERT_TRUE(six.Start());
    const struct {
        const char* ours;
        const char* digs;
        const char* type;
    } cases[] = {
        {"v6.types.test", "v6.types.test", "AAAA"},
        {"2001:db8::1", "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa", "PTR"},
        {"[2001:db8::1]", "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa", "PTR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ours) + " " + c.type);
        for (const char* server : {"::1", "[::1]"}) {
            const CliRun cli =
                RunCli({"nslookup", "--type", c.type, "--server", server, "--verbose", c.ours});
            ASSERT_EQ(cli.exitCode, 0) << cli.err;
            EXPECT_NE(cli.out.find(std::string("Name Server: ") + server + "\r\n"), std::string::npos)
                << cli.out;
            EXPECT_EQ(OurAnswers(cli.out), DigAnswers(c.digs, c.type)) << cli.out;
        }
    }

    const test::ResolverPointedAt pointed("::1");
    const CliRun configured = RunCli({"nslookup", "--type", "AAAA", "v6.types.test"});
    EXPECT_EQ(configured.exitCode, 0) << configured.err;
    EXPECT_NE(configured.out.find("Name Server: ::1\r\n"), std::string::npos) << configured.out;
    EXPECT_NE(configured.out.find("Name=v6.types.test  Type=AAAA"), std::string::npos) << configured.out;
    const CliRun system = RunCli({"nslookup", "v6.types.test"});
    EXPECT_EQ(system.exitCode, 0) << system.err;
    EXPECT_NE(system.out.find("Address(es):\r\n\t"), std::string::npos) << system.out;
    EXPECT_NE(system.out.find("\t2001:db8::1\r\n"), std::string::npos) << system.out;

    // -4 and -6 without --server take the first configured server of their family.
    ASSERT_TRUE(test::ResolverSandbox::SetResolvConf("nameserver " + std::string(test::NsdServer::kAddress) +
                                                     "\nnameserver ::1\noptions timeout:1 attempts:1\n"));
    for (const auto& [family, server] : {std::pair{"-4", "127.0.53.1"}, std::pair{"-6", "::1"}}) {
        const CliRun run = RunCli({"nslookup", family, "--type", "AAAA", "v6.types.test"});
        EXPECT_EQ(run.exitCode, 0) << family << run.err;
        EXPECT_NE(run.out.find(std::string("Name Server: ") + server + "\r\n"), std::string::npos) << run.out;
    }
    ASSERT_TRUE(
        test::ResolverSandbox::SetResolvConf("nameserver " + std::string(test::NsdServer::kAddress) + "\n"));
    const CliRun none = RunCli({"nslookup", "-6", "--type", "AAAA", "v6.types.test"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "No IPv6 name server is configured: give one with --server\n");
}

TEST_F(NsLookupCli, ReportOfASystemLookup) {
    const CliRun cli = RunCli({"nslookup", "http://alpha/index.html"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(
        cli.out,
        "Name Service Lookup\r\nInternet Address: alpha\r\nType of Search: Winsock GetHostByX function\r\n"
        "\r\n\r\nOfficial Name:\r\n\talpha.lp.test\r\nAlias(es):\r\n\talpha\r\n\ta7\r\n"
        "Address(es):\r\n\t127.0.103.7\r\n\r\n");
    EXPECT_EQ(cli.err, "");
}

TEST_F(NsLookupCli, TypeByNameOrIndexAndTheConfiguredServerByDefault) {
    const CliRun byName = RunCli({"nslookup", "--type", "mx", "lp.test"});
    const CliRun byIndex = RunCli({"nslookup", "--type", "15", "lp.test"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(byName.out, byIndex.out);
    EXPECT_EQ(
        byName.out,
        "Name Service Lookup\r\nInternet Address: lp.test\r\nType of Search: MX - Mail Exchange\r\n"
        "Name Server: 127.0.53.1\r\n\r\n\r\n"
        "\r\nAnswer Section:\r\nName=lp.test  Type=MX, Class=1, TTL=3600, RDLENGTH=9\r\n"
        "\r\nAuthority Records Section:\r\nName=lp.test  Type=NS, Class=1, TTL=3600, RDLENGTH=6\r\n"
        "\r\nAdditional Records Section:\r\nName=mail.lp.test  Type=A, Class=1, TTL=3600, RDLENGTH=4\r\n"
        "Name=ns1.lp.test  Type=A, Class=1, TTL=3600, RDLENGTH=4\r\n\r\n");
}

// RFC 5936 over TCP: every record of every message, as dig shows them.
TEST_F(NsLookupCli, ZoneTransferAgreesWithDig) {
    LP_SKIP_UNLESS_INSTALLED(std::string(kDig));
    const CliRun cli =
        RunCli({"nslookup", "--type", "AXFR", "--server", "127.0.53.1", "--verbose", "wire.test"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.err, "");
    const std::vector<Answer> ours = OurAnswers(cli.out);
    EXPECT_EQ(ours.size(), static_cast<std::size_t>(test::NsdServer::kWireRecords));
    EXPECT_EQ(ours, DigAnswers("wire.test", "AXFR"));
}

struct NonAnswer {
    std::vector<std::string> args;
    const char* outcome;
};

// Every outcome but an answer exits 1 and is named on the error output; the report is still printed.
TEST_F(NsLookupCli, EveryOutcomeButAnAnswerExitsOneAndIsNamed) {
    const NonAnswer cases[] = {
        {{"nslookup", "--type", "A", "--server", "127.0.53.1", "nothing.lp.test"},
         "Name does not exist (NXDOMAIN)\n"},
        {{"nslookup", "--type", "MX", "--server", "127.0.53.1", "host.lp.test"},
         "No data of that type (NODATA)\n"},
        {{"nslookup", "--type", "AXFR", "--server", "127.0.53.1", "lp.test"}, "Refused (REFUSED)\n"},
    };
    for (const auto& [args, outcome] : cases) {
        SCOPED_TRACE(test::JoinArgs(args));
        const CliRun cli = RunCli(args);
        EXPECT_EQ(cli.exitCode, 1);
        EXPECT_EQ(cli.err, outcome);
        EXPECT_NE(cli.out.find("\r\nAnswer Section:\r\n( empty )\r\n"), std::string::npos) << cli.out;
    }
}

// A server's TXT, HINFO and CAA strings holding ESC sequences, CR LF and NUL: the report shows them escaped,
// every line end in it is the tool's own, and no record line can be forged.
TEST_F(NsLookupCli, ControlOctetsFromTheServerNeverReachTheOutputRaw) {
    const std::string forged("\x1b[2J\x1b]0;owned\x07\r\nName=forged.lp.test  Type=A, Class=1\r\n\0tail", 59);
    const test::DnsBytes reply = DnsMessageBuilder()
                                     .Flags(0x85, 0x80)
                                     .Question("evil.lp.test", kDnsTxt)
                                     .Record(kDnsAnswer, "evil.lp.test", kDnsTxt, 60,
                                             DnsWriter().CharString(forged).CharString("\n").Bytes())
                                     .Record(kDnsAnswer, "evil.lp.test", kDnsHinfo, 60,
                                             DnsWriter().CharString("\r\n").CharString("\x1b").Bytes())
                                     .Record(kDnsAnswer, "evil.lp.test", kDnsCaa, 60,
                                             DnsWriter().U8(0).CharString("issue").Chars("\r\n\x9b").Bytes())
                                     .Build();
    test::DnsResponder server(kScripted, {{{reply}}});
    ASSERT_TRUE(server.Start());
    const CliRun cli =
        RunCli({"nslookup", "--type", "TXT", "--server", kScripted, "--verbose", "evil.lp.test"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    for (std::size_t i = 0; i < cli.out.size(); ++i) {
        const auto octet = static_cast<unsigned char>(cli.out[i]);
        // The report's own line ends: CR LF, and the bare LF of the verbose header.
        const bool lineEnd =
            octet == '\n' || (octet == '\r' && i + 1 < cli.out.size() && cli.out[i + 1] == '\n');
        EXPECT_TRUE(octet >= 0x20 || lineEnd || octet == '\t') << "octet " << int(octet) << " at " << i;
        EXPECT_NE(octet, 0x7F);
    }
    const std::vector<std::string> lines = Lines(cli.out);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Name=forged"); }),
              0);
    EXPECT_NE(
        cli.out.find("\r\n\\x1b[2J\\x1b]0;owned\\x07\\x0d\\x0aName=forged.lp.test  Type=A, Class=1\\x0d\\x0a"
                     "\\x00tail\\x0a\r\n"),
        std::string::npos)
        << cli.out;
    EXPECT_NE(cli.out.find("\r\nHost Information: CPU=\\x0d\\x0a, OS=\\x1b\r\n"), std::string::npos)
        << cli.out;
    EXPECT_NE(cli.out.find("\r\nFlags: 0  Tag: issue  Value: \"\\x0d\\x0a\\x9b\"\r\n"), std::string::npos)
        << cli.out;
}

struct BadInput {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(NsLookupCli, BadInputIsRefusedWithTheFieldWarning) {
    const BadInput cases[] = {
        {{"nslookup", "   "}, "Internet Address is Invalid.\n"},
        {{"nslookup", "someone@"}, "Internet Address required.\n"},
        {{"nslookup", "--type", "BOGUS", "lp.test"}, "NS Lookup Type of Serch required.\n"},
        {{"nslookup", "--type", "33", "lp.test"}, "NS Lookup Type of Serch required.\n"},
        {{"nslookup", "--type", "MX", "--server", "", "lp.test"}, "DNS Server Address required.\n"},
        {{"nslookup", "--type", "MX", "--server", "  ", "lp.test"}, "DNS Server Address is invalid.\n"},
        {{"nslookup"}, "Give one name or address\n"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(test::JoinArgs(args));
        const CliRun cli = RunCli(args);
        EXPECT_EQ(cli.exitCode, 2);
        EXPECT_TRUE(cli.err.starts_with(message)) << cli.err;
        EXPECT_EQ(cli.out, "");
    }
}

TEST_F(NsLookupCli, FailedRunsSayWhy) {
    const CliRun unknown = RunCli({"nslookup", "127.0.103.99"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "Unable to resolve Internet Address: 127.0.103.99\n");
    EXPECT_TRUE(unknown.out.ends_with("Winsock GetHostByX function\r\n\r\n\r\n\r\n")) << unknown.out;

    const CliRun noServer = RunCli({"nslookup", "--type", "A", "--server", "nowhere.lp.test", "lp.test"});
    EXPECT_EQ(noServer.exitCode, 1);
    EXPECT_EQ(noServer.err, "Name server not found: nowhere.lp.test\n");
    EXPECT_TRUE(noServer.out.ends_with("Name Server: nowhere.lp.test\r\n\r\n\r\nUnable to lookup domain\r\n"))
        << noServer.out;
}

}  // namespace
}  // namespace lp
