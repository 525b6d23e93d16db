#include <gtest/gtest.h>

#include <string>

#include "dns/DnsFormat.h"
#include "dns/DnsTypes.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsWriter;

DnsBytes Ptr(std::string_view labels) {
    return DnsWriter().NameThenPointer(labels, 12).Bytes();
}
const DnsBytes kOwner = DnsWriter().Pointer(12).Bytes();

// A reply to "lp.test" ALL holding one record of every classic type and one of type 99.
DnsBytes EveryTypeReply() {
    DnsMessageBuilder b;
    b.Flags(0x85, 0x00).Question("lp.test", kDnsAll);
    b.Record(kDnsAnswer, kOwner, kDnsA, 3600, DnsWriter().Address("192.0.2.1").Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsNs, 3600, Ptr("ns1"));
    b.Record(kDnsAnswer, kOwner, kDnsMd, 3600, Ptr("mail"));
    b.Record(kDnsAnswer, kOwner, kDnsMf, 3600, Ptr("mail"));
    b.Record(kDnsAnswer, kOwner, kDnsCname, 3600, Ptr("host"));
    b.Record(kDnsAnswer, kOwner, kDnsSoa, 3600,
             DnsWriter()
                 .Raw(Ptr("ns1"))
                 .Raw(Ptr("hostmaster"))
                 .U32(2024)
                 .U32(7200)
                 .U32(900)
                 .U32(1209600)
                 .U32(300)
                 .Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsMb, 3600, Ptr("mail"));
    b.Record(kDnsAnswer, kOwner, kDnsMg, 3600, Ptr("user"));
    b.Record(kDnsAnswer, kOwner, kDnsMr, 3600, Ptr("user"));
    b.Record(kDnsAnswer, kOwner, kDnsNull, 3600, DnsWriter().Chars("null data").Bytes());
    // smtp (25), ftp (21) and telnet (23) over TCP
    b.Record(kDnsAnswer, kOwner, kDnsWks, 3600,
             DnsWriter().Address("192.0.2.10").U8(6).U8(0x00).U8(0x00).U8(0x05).U8(0x40).Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsPtr, 3600, Ptr("host"));
    b.Record(kDnsAnswer, kOwner, kDnsHinfo, 3600,
             DnsWriter().CharString("x86-64").CharString("Linux").Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsMinfo, 3600, DnsWriter().Raw(Ptr("admin")).Raw(Ptr("errors")).Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsMx, 3600, DnsWriter().U16(10).Raw(Ptr("mail")).Bytes());
    b.Record(kDnsAnswer, kOwner, kDnsTxt, 3600,
             DnsWriter().CharString("v=lp test text").CharString("second").Bytes());
    b.Record(kDnsAnswer, kOwner, 99, 3600, DnsWriter().Chars("abc").Bytes());
    return b.Build();
}

std::string Format(const DnsBytes& bytes, bool verbose) {
    const auto message = DnsMessage::FromBytes(bytes);
    EXPECT_TRUE(message.has_value());
    return FormatReply(message ? &*message : nullptr, verbose);
}

TEST(FormatReply, VerboseShowsHeaderQuestionAndEveryRecordsData) {
    const std::string expected =
        "DNS Message Header:\r\n"
        "ID=1, QR=1, Opcode=0, RCODE=0\r\n"
        "Authoritative Answer=Yes, Truncation=No,\n"
        "Recursion Desired=Yes, Recursion Available=No\n"
        "QDCOUNT=1, ANCOUNT=17, NSCOUNT=0, ARCOUNT=0\r\n"
        "\r\nQuestion Section:\r\n"
        "Name=lp.test, QTYPE=ALL, QCLASS=1\r\n"
        "\r\nAnswer Section:\r\n"
        "Name=lp.test  Type=A, Class=1, TTL=3600, RDLENGTH=4\r\n"
        "IP Address: 192.0.2.1\r\n"
        "Name=lp.test  Type=NS, Class=1, TTL=3600, RDLENGTH=6\r\n"
        "Authoritative Host: ns1.lp.test\r\n"
        "Name=lp.test  Type=MD, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Mail Domain: mail.lp.test  ( Obsolete RR type )\r\n"
        "Name=lp.test  Type=MF, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Mail Forwarding Domain: mail.lp.test ( Obsolete RR Type )\r\n"
        "Name=lp.test  Type=CNAME, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Conical Name: host.lp.test\r\n"
        "Name=lp.test  Type=SOA, Class=1, TTL=3600, RDLENGTH=39\r\n"
        "Name Server: ns1.lp.test   Mailbox: hostmaster.lp.test\r\n"
        "Serial: 2024  Refresh: 7200  Retry: 900\r\n"
        "Expire: 1209600  Minimum: 300\r\n"
        "Name=lp.test  Type=MB, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Mailbox Host: mail.lp.test\r\n"
        "Name=lp.test  Type=MG, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Mail Group Mailbox: user.lp.test\r\n"
        "Name=lp.test  Type=MR, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "Mailbox Name: user.lp.test\r\n"
        "Name=lp.test  Type=NULL, Class=1, TTL=3600, RDLENGTH=9\r\n"
        "NULL: null data\r\n"
        "Name=lp.test  Type=WKS, Class=1, TTL=3600, RDLENGTH=9\r\n"
        "IP Address: 192.0.2.10  Protocol: 6\r\n"
        "Service Port Bitmap:\r\n"
        "0x0 \n0x0 0x5 0x40 \r\n"
        "Name=lp.test  Type=PTR, Class=1, TTL=3600, RDLENGTH=7\r\n"
        "PTR Domain: host.lp.test\r\n"
        "Name=lp.test  Type=HINFO, Class=1, TTL=3600, RDLENGTH=13\r\n"
        "Host Information: CPU=x86-64, OS=Linux\r\n"
        "Name=lp.test  Type=MINFO, Class=1, TTL=3600, RDLENGTH=17\r\n"
        "Mailbox Owner: admin.lp.test   Error Mailbox: errors.lp.test\r\n"
        "Name=lp.test  Type=MX, Class=1, TTL=3600, RDLENGTH=9\r\n"
        "Preference: 10  Exchange Host: mail.lp.test\r\n"
        "Name=lp.test  Type=TXT, Class=1, TTL=3600, RDLENGTH=22\r\n"
        "v=lp test textsecond\r\n"
        "Name=lp.test  Type=UNKNOWN, Class=1, TTL=3600, RDLENGTH=3\r\n"
        "Unknown RDATA\r\n"
        "\r\nAuthority Records Section:\r\n"
        "( empty )\r\n"
        "\r\nAdditional Records Section:\r\n"
        "( empty )\r\n";
    EXPECT_EQ(Format(EveryTypeReply(), true), expected);
}

TEST(FormatReply, BriefShowsSectionHeadingsAndSummaryLinesOnly) {
    const char* types[] = {"A",    "NS",  "MD",  "MF",    "CNAME", "SOA", "MB",  "MG",     "MR",
                           "NULL", "WKS", "PTR", "HINFO", "MINFO", "MX",  "TXT", "UNKNOWN"};
    const int lengths[] = {4, 6, 7, 7, 7, 39, 7, 7, 7, 9, 9, 7, 13, 17, 9, 22, 3};
    std::string expected = "\r\nAnswer Section:\r\n";
    for (std::size_t i = 0; i < std::size(types); ++i) {
        expected += std::string("Name=lp.test  Type=") + types[i] +
                    ", Class=1, TTL=3600, RDLENGTH=" + std::to_string(lengths[i]) + "\r\n";
    }
    expected +=
        "\r\nAuthority Records Section:\r\n( empty )\r\n\r\nAdditional Records Section:\r\n( empty )\r\n";
    EXPECT_EQ(Format(EveryTypeReply(), false), expected);
}

TEST(FormatReply, WithoutAReplyOnlySaysSo) {
    EXPECT_EQ(FormatReply(static_cast<const DnsMessage*>(nullptr), true), "Unable to lookup domain");
    EXPECT_EQ(FormatReply(static_cast<const DnsMessage*>(nullptr), false), "Unable to lookup domain");
}

TEST(FormatReply, EmptyAnswerWithOneAuthorityRecord) {
    const DnsBytes reply = DnsMessageBuilder()
                               .Flags(0x81, 0x83)
                               .Question("nothing.lp.test", kDnsA)
                               .Record(kDnsAuthority, "lp.test", kDnsSoa, 300,
                                       DnsWriter()
                                           .Name("ns1.lp.test")
                                           .Name("hostmaster.lp.test")
                                           .U32(1)
                                           .U32(2)
                                           .U32(3)
                                           .U32(4)
                                           .U32(5)
                                           .Bytes())
                               .Build();
    EXPECT_EQ(Format(reply, false),
              "\r\nAnswer Section:\r\n( empty )\r\n"
              "\r\nAuthority Records Section:\r\n"
              "Name=lp.test  Type=SOA, Class=1, TTL=300, RDLENGTH=53\r\n"
              "\r\nAdditional Records Section:\r\n( empty )\r\n");
    EXPECT_TRUE(Format(reply, true)
                    .starts_with("DNS Message Header:\r\n"
                                 "ID=1, QR=1, Opcode=0, RCODE=3\r\n"
                                 "Authoritative Answer=No, Truncation=No,\n"
                                 "Recursion Desired=Yes, Recursion Available=Yes\n"));
}

// RFC 1035 3.3.13: the serial is unsigned, so its largest value is not shown as -1.
TEST(FormatReply, SoaNumbersAreUnsigned) {
    const DnsBytes reply = DnsMessageBuilder()
                               .Record(kDnsAnswer, "lp.test", kDnsSoa, 60,
                                       DnsWriter()
                                           .Name("ns1")
                                           .Name("hm")
                                           .U32(4294967295u)
                                           .U32(2147483648u)
                                           .U32(3)
                                           .U32(4)
                                           .U32(4294967294u)
                                           .Bytes())
                               .Build();
    EXPECT_NE(Format(reply, true)
                  .find("Name Server: ns1   Mailbox: hm\r\n"
                        "Serial: 4294967295  Refresh: 2147483648  Retry: 3\r\n"
                        "Expire: 4  Minimum: 4294967294\r\n"),
              std::string::npos);
}

TEST(FormatReply, TtlIsSigned) {
    const DnsBytes reply =
        DnsMessageBuilder()
            .Record(kDnsAnswer, "lp.test", kDnsA, 0xFFFFFFFF, DnsWriter().Address("192.0.2.1").Bytes())
            .Build();
    EXPECT_NE(Format(reply, false).find("Name=lp.test  Type=A, Class=1, TTL=-1, RDLENGTH=4\r\n"),
              std::string::npos);
}

TEST(FormatReply, RootOwnerIsAnEmptyName) {
    const DnsBytes reply = DnsMessageBuilder()
                               .Question(".", kDnsNs)
                               .Record(kDnsAnswer, ".", kDnsNs, 518400, test::WireName("a.root-servers.net"))
                               .Build();
    const std::string text = Format(reply, true);
    EXPECT_NE(text.find("Name=, QTYPE=NS, QCLASS=1\r\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "Name=  Type=NS, Class=1, TTL=518400, RDLENGTH=20\r\nAuthoritative Host: a.root-servers.net\r\n"),
        std::string::npos)
        << text;
}

struct BitmapCase {
    DnsBytes octets;
    const char* text;
};

TEST(FormatRecordData, WksBitmapBreaksAfterTheFirstOfEveryEightOctets) {
    const BitmapCase cases[] = {
        {{0x0A, 0x0B, 0x0C}, "0xa \n0xb 0xc "},
        {{}, ""},
        {{0xFF}, "0xff \n"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "0x1 \n0x2 0x3 0x4 0x5 0x6 0x7 0x8 0x9 \n0xa "},
    };
    for (const auto& [octets, text] : cases) {
        const DnsBytes reply = DnsMessageBuilder()
                                   .Record(kDnsAnswer, "h", kDnsWks, 60,
                                           DnsWriter().Address("192.0.2.10").U8(17).Raw(octets).Bytes())
                                   .Build();
        const auto message = DnsMessage::FromBytes(reply);
        EXPECT_EQ(FormatRecordData(*message, *message->GetRecord(kDnsAnswer, 0)),
                  std::string("IP Address: 192.0.2.10  Protocol: 17\r\nService Port Bitmap:\r\n") + text);
    }
}

TEST(FormatRecordData, UnreadableDataLeavesTheValuesEmpty) {
    struct Case {
        std::uint16_t type;
        DnsBytes rdata;
        const char* text;
    };
    const Case cases[] = {
        {kDnsA, {192, 0}, "IP Address: "},
        {kDnsNs, {5, 'a'}, "Authoritative Host: "},
        {kDnsMx, {0}, "Preference: 0  Exchange Host: "},
        {kDnsSoa,
         {0, 0},
         "Name Server:    Mailbox: \r\nSerial: 0  Refresh: 0  Retry: 0\r\nExpire: 0  Minimum: 0"},
        {kDnsHinfo, {3, 'a', 'b', 'c'}, "Host Information: CPU=, OS="},
        {kDnsMinfo, {0}, "Mailbox Owner:    Error Mailbox: "},
        {kDnsTxt, {}, ""},
        {kDnsWks, {192, 0, 2, 1}, "IP Address:   Protocol: 0\r\nService Port Bitmap:\r\n"},
        {kDnsNull, {}, "NULL: "},
    };
    for (const auto& [type, rdata, text] : cases) {
        const DnsBytes reply = DnsMessageBuilder().Record(kDnsAnswer, "h", type, 60, rdata).Build();
        const auto message = DnsMessage::FromBytes(reply);
        EXPECT_EQ(FormatRecordData(*message, *message->GetRecord(kDnsAnswer, 0)), text) << TypeName(type);
    }
}

TEST(FormatRecordData, DataIsNeverReadAsAPattern) {
    const DnsBytes reply =
        DnsMessageBuilder()
            .Record(kDnsAnswer, "h", kDnsTxt, 60, DnsWriter().CharString("%1!s! %n %%").Bytes())
            .Build();
    const auto message = DnsMessage::FromBytes(reply);
    EXPECT_EQ(FormatRecordData(*message, *message->GetRecord(kDnsAnswer, 0)), "%1!s! %n %%");
}

TEST(FormatReply, UnreadableRecordEndsItsSectionOnly) {
    // Two answers, the second cut short; the empty sections after it still get their headings.
    DnsBytes reply = DnsMessageBuilder()
                         .Record(kDnsAnswer, "a", kDnsA, 60, DnsWriter().Address("192.0.2.1").Bytes())
                         .Record(kDnsAnswer, "b", kDnsA, 60, DnsWriter().Address("192.0.2.2").Bytes())
                         .Build();
    reply.resize(reply.size() - 3);
    EXPECT_EQ(Format(reply, true).substr(Format(reply, true).find("\r\nAnswer")),
              "\r\nAnswer Section:\r\n"
              "Name=a  Type=A, Class=1, TTL=60, RDLENGTH=4\r\n"
              "IP Address: 192.0.2.1\r\n"
              "\r\nAuthority Records Section:\r\n( empty )\r\n"
              "\r\nAdditional Records Section:\r\n( empty )\r\n");
}

TEST(FormatReply, ShowsEveryHeaderField) {
    const DnsBytes reply =
        DnsMessageBuilder().Id(0xFFFF).Flags(0x92, 0x05).Build();  // QR, opcode 2, TC; RCODE 5
    EXPECT_EQ(Format(reply, true),
              "DNS Message Header:\r\n"
              "ID=65535, QR=1, Opcode=2, RCODE=5\r\n"
              "Authoritative Answer=No, Truncation=Yes,\n"
              "Recursion Desired=No, Recursion Available=No\n"
              "QDCOUNT=0, ANCOUNT=0, NSCOUNT=0, ARCOUNT=0\r\n"
              "\r\nQuestion Section:\r\n"
              "\r\nAnswer Section:\r\n( empty )\r\n"
              "\r\nAuthority Records Section:\r\n( empty )\r\n"
              "\r\nAdditional Records Section:\r\n( empty )\r\n");
}

}  // namespace
}  // namespace lp
