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

// The record data lines of our verbose text in dig's presentation; the TXT text is the first string only.
std::string AsDigData(const std::string& type, const std::string& data) {
    const std::pair<const char*, const char*> forms[] = {
        {"A", R"(IP Address: (\S+))"},
        {"NS", R"(Authoritative Host: (\S+))"},
        {"CNAME", R"(Conical Name: (\S+))"},
        {"PTR", R"(PTR Domain: (\S+))"},
        {"MX", R"(Preference: (\d+)  Exchange Host: (\S+))"},
        {"SOA", R"(Name Server: (\S+)   Mailbox: (\S+)\nSerial: (\d+)  Refresh: (\d+)  Retry: (\d+)\n)"
                R"(Expire: (\d+)  Minimum: (\d+))"},
        {"HINFO", R"(Host Information: CPU=(.*), OS=(.*))"},
        {"MINFO", R"(Mailbox Owner: (\S+)   Error Mailbox: (\S+))"},
        {"TXT", R"((.*))"},
    };
    const bool dotted[] = {false, true, true, true, false, false, false, true, false};
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        std::smatch match;
        if (type != forms[i].first || !std::regex_match(data, match, std::regex(forms[i].second))) {
            continue;
        }
        std::string out;
        for (std::size_t group = 1; group < match.size(); ++group) {
            std::string field = match[group];
            const bool name = dotted[i] || (type == "MX" && group == 2) || (type == "SOA" && group <= 2);
            field = name ? field + "." : type == "HINFO" || type == "TXT" ? "\"" + field + "\"" : field;
            out += (out.empty() ? "" : " ") + field;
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

// TXT: only the first character-string, which is what the page shows.
std::string FirstString(const std::string& rdata) {
    const std::size_t end = rdata.find('"', 1);
    return rdata.starts_with("\"") && end != std::string::npos ? rdata.substr(0, end + 1) : rdata;
}

std::vector<Answer> DigAnswers(const std::string& name, const std::string& type) {
    const test::CommandResult dig = test::RunCommand(
        {kDig, "@127.0.53.1", "+norecurse", "+noall", "+answer", "+time=2", "+tries=1", name, type}, 10000);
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
        answers.emplace_back(owner, ttl, recordType, recordType == "TXT" ? FirstString(rdata) : rdata);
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

TEST_F(NsLookupCli, ZoneTransferOverUdp) {
    const CliRun refused =
        RunCli({"nslookup", "--type", "AXFR", "--server", "127.0.53.1", "--verbose", "lp.test"});
    EXPECT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_NE(refused.out.find(", RCODE=4\r\n"), std::string::npos) << refused.out;  // nsd: not over UDP

    const test::DnsBytes soa =
        DnsWriter().Name("ns1.lp.test").Name("hostmaster.lp.test").U32(7).U32(1).U32(2).U32(3).U32(4).Bytes();
    const test::DnsBytes zone =
        DnsMessageBuilder()
            .Flags(0x84, 0x00)
            .Question("lp.test", kDnsAxfr)
            .Record(kDnsAnswer, "lp.test", kDnsSoa, 60, soa)
            .Record(kDnsAnswer, "mail.lp.test", kDnsA, 60, DnsWriter().Address("192.0.2.25").Bytes())
            .Record(kDnsAnswer, "lp.test", kDnsSoa, 60, soa)
            .Build();
    test::DnsResponder server(kScripted, {{{zone}}});
    ASSERT_TRUE(server.Start());
    const CliRun cli = RunCli({"nslookup", "--type", "17", "--server", kScripted, "--verbose", "lp.test"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(
        cli.out.find("Name=lp.test, QTYPE=AXFR, QCLASS=1\r\n"
                     "\r\nAnswer Section:\r\n"
                     "Name=lp.test  Type=SOA, Class=1, TTL=60, RDLENGTH=53\r\n"
                     "Name Server: ns1.lp.test   Mailbox: hostmaster.lp.test\r\n"
                     "Serial: 7  Refresh: 1  Retry: 2\r\nExpire: 3  Minimum: 4\r\n"
                     "Name=mail.lp.test  Type=A, Class=1, TTL=60, RDLENGTH=4\r\nIP Address: 192.0.2.25\r\n"
                     "Name=lp.test  Type=SOA, Class=1, TTL=60, RDLENGTH=53\r\n"),
        std::string::npos)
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
        {{"nslookup", "--type", "21", "lp.test"}, "NS Lookup Type of Serch required.\n"},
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
    EXPECT_EQ(noServer.err, "Unable to lookup domain\n");
    EXPECT_TRUE(noServer.out.ends_with("Name Server: nowhere.lp.test\r\n\r\n\r\nUnable to lookup domain\r\n"))
        << noServer.out;
}

}  // namespace
}  // namespace lp
