#include <gtest/gtest.h>

#include <string>

#include "dns/DnsMessage.h"
#include "dns/DnsQuery.h"
#include "dns/DnsTypes.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::AsString;
using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsWriter;

DnsMessage Parse(const DnsBytes& bytes) {
    auto message = DnsMessage::FromBytes(bytes);
    EXPECT_TRUE(message.has_value());
    return message ? *message : *DnsMessage::FromBytes(DnsBytes(12, 0));
}

TEST(BuildQuery, IsAStandardQueryWithTheGivenIdAndRecursionDesired) {
    const auto query = BuildQuery("example.com", kDnsMx, true, 0xBEEF);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(*query,
              AsString(DnsMessageBuilder().Id(0xBEEF).Flags(0x01, 0x00).Question("example.com", 15).Build()));
}

TEST(BuildQuery, ClearsRdWhenAskedTo) {
    const auto query = BuildQuery("example.com", kDnsA, false, 1);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(*query,
              AsString(DnsMessageBuilder().Id(1).Flags(0x00, 0x00).Question("example.com", 1).Build()));
}

TEST(BuildQuery, AnAddressAsksForItsReverseNameWhateverTheType) {
    for (const std::uint16_t type : {kDnsA, kDnsPtr, kDnsAll}) {
        const auto query = BuildQuery("10.1.2.3", type, true, 1);
        ASSERT_TRUE(query.has_value());
        EXPECT_EQ(
            *query,
            AsString(
                DnsMessageBuilder().Id(1).Flags(0x01, 0x00).Question("3.2.1.10.IN-ADDR.ARPA", type).Build()));
    }
}

TEST(BuildQuery, UnpackableNameGivesNoQuery) {
    EXPECT_FALSE(BuildQuery("a..b", kDnsA, true, 1).has_value());
    EXPECT_FALSE(BuildQuery(std::string(64, 'a'), kDnsA, true, 1).has_value());
}

TEST(ReverseName, ReversesTheOctets) {
    EXPECT_EQ(ReverseName(0x0A010203), "3.2.1.10.IN-ADDR.ARPA.");
    EXPECT_EQ(ReverseName(0xFFFFFFFF), "255.255.255.255.IN-ADDR.ARPA.");
    EXPECT_EQ(ReverseName(0), "0.0.0.0.IN-ADDR.ARPA.");
}

// RFC 3596 2.5: one label per nibble, the low nibble of the last octet first.
TEST(ReverseName, Ipv6AddressGivesItsIp6ArpaName) {
    EXPECT_EQ(ReverseName(*IpAddress::ParseV6("2001:db8::567:89ab")),
              "b.a.9.8.7.6.5.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.IP6.ARPA.");
    EXPECT_EQ(ReverseName(IpAddress::FromV4(0x0A010203)), "3.2.1.10.IN-ADDR.ARPA.");
    const Target target{"2001:db8::1", IpAddress::ParseV6("2001:db8::1")};
    const auto query = BuildQuery(target, kDnsPtr, true, 1);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(
        *query,
        AsString(
            DnsMessageBuilder()
                .Id(1)
                .Flags(0x01, 0x00)
                .Question("1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.IP6.ARPA", kDnsPtr)
                .Build()));
}

TEST(TypeName, CoversTheTypeTable) {
    const std::pair<std::uint16_t, const char*> table[] = {
        {1, "A"},        {2, "NS"},       {3, "MD"},        {4, "MF"},        {5, "CNAME"},
        {6, "SOA"},      {7, "MB"},       {8, "MG"},        {9, "MR"},        {10, "NULL"},
        {11, "WKS"},     {12, "PTR"},     {13, "HINFO"},    {14, "MINFO"},    {15, "MX"},
        {16, "TXT"},     {252, "AXFR"},   {253, "MAILB"},   {254, "MAILA"},   {255, "ALL"},
        {28, "AAAA"},    {33, "SRV"},     {35, "NAPTR"},    {43, "DS"},       {44, "SSHFP"},
        {46, "RRSIG"},   {47, "NSEC"},    {48, "DNSKEY"},   {52, "TLSA"},     {64, "SVCB"},
        {65, "HTTPS"},   {257, "CAA"},    {0, "UNKNOWN"},   {17, "UNKNOWN"},  {41, "UNKNOWN"},
        {50, "UNKNOWN"}, {99, "UNKNOWN"}, {251, "UNKNOWN"}, {256, "UNKNOWN"}, {65535, "UNKNOWN"},
    };
    for (const auto& [type, name] : table) {
        EXPECT_STREQ(TypeName(type), name) << type;
        EXPECT_EQ(TypeMnemonic(type), std::string(name) == "UNKNOWN" ? "TYPE" + std::to_string(type) : name);
    }
}

TEST(DnsMessage, RefusesLessThanAHeader) {
    EXPECT_FALSE(DnsMessage::FromBytes(DnsBytes(11, 0)).has_value());
    EXPECT_TRUE(DnsMessage::FromBytes(DnsBytes(12, 0)).has_value());
}

TEST(DnsMessage, DecodesTheHeader) {
    // QR, Opcode 2, AA, TC, RD; RA, Z 0, RCODE 3
    const DnsMessage message =
        Parse(DnsMessageBuilder().Id(0xBEEF).Flags(0x97, 0x83).Counts(1, 2, 3, 4).Build());
    EXPECT_EQ(message.Id(), 0xBEEF);
    EXPECT_TRUE(message.Qr());
    EXPECT_EQ(message.Opcode(), 2u);
    EXPECT_TRUE(message.Aa());
    EXPECT_TRUE(message.Tc());
    EXPECT_TRUE(message.Rd());
    EXPECT_TRUE(message.Ra());
    EXPECT_EQ(message.Rcode(), 3u);
    EXPECT_EQ(message.Count(kDnsQuestion), 1u);
    EXPECT_EQ(message.Count(kDnsAnswer), 2u);
    EXPECT_EQ(message.Count(kDnsAuthority), 3u);
    EXPECT_EQ(message.Count(kDnsAdditional), 4u);
    EXPECT_EQ(message.Count(0), 0u);
    EXPECT_EQ(message.Count(5), 0u);

    const DnsMessage clear = Parse(DnsMessageBuilder().Flags(0x00, 0x00).Build());
    EXPECT_FALSE(clear.Qr());
    EXPECT_FALSE(clear.Aa());
    EXPECT_FALSE(clear.Tc());
    EXPECT_FALSE(clear.Rd());
    EXPECT_FALSE(clear.Ra());
}

DnsBytes FourSectionReply() {
    return DnsMessageBuilder()
        .Question("example.com", kDnsA)
        .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), kDnsA, 300,
                DnsWriter().Address("192.0.2.1").Bytes())
        .Record(kDnsAnswer, "www.example.com", kDnsCname, 60, DnsWriter().Pointer(12).Bytes())
        .Record(kDnsAuthority, "example.com", kDnsNs, 3600, test::WireName("ns.example.com"))
        .Record(kDnsAdditional, "ns.example.com", kDnsA, 3600, DnsWriter().Address("192.0.2.53").Bytes())
        .Build();
}

TEST(GetRecord, WalksEverySection) {
    const DnsMessage message = Parse(FourSectionReply());
    const auto question = message.GetRecord(kDnsQuestion, 0);
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->name, "example.com");
    EXPECT_EQ(question->type, kDnsA);
    EXPECT_EQ(question->recordClass, 1);

    const auto first = message.GetRecord(kDnsAnswer, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name, "example.com");
    EXPECT_EQ(first->ttl, 300u);
    EXPECT_EQ(first->rdlength, 4);
    EXPECT_EQ(first->rdata, 12u + 17u + 12u);  // header, question, pointer owner and fixed fields

    const auto second = message.GetRecord(kDnsAnswer, 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->name, "www.example.com");
    EXPECT_EQ(second->type, kDnsCname);
    EXPECT_EQ(second->ttl, 60u);

    const auto authority = message.GetRecord(kDnsAuthority, 0);
    ASSERT_TRUE(authority.has_value());
    EXPECT_EQ(authority->type, kDnsNs);
    const auto additional = message.GetRecord(kDnsAdditional, 0);
    ASSERT_TRUE(additional.has_value());
    EXPECT_EQ(additional->name, "ns.example.com");
    EXPECT_EQ(additional->rdata + additional->rdlength, message.Bytes().size());
}

TEST(GetRecord, FailsOutsideTheCounts) {
    const DnsMessage message = Parse(FourSectionReply());
    EXPECT_FALSE(message.GetRecord(kDnsQuestion, 1).has_value());
    EXPECT_FALSE(message.GetRecord(kDnsAnswer, 2).has_value());
    EXPECT_FALSE(message.GetRecord(0, 0).has_value());
    EXPECT_FALSE(message.GetRecord(5, 0).has_value());
}

// The one-walk reader gives what GetRecord gives, index by index, and stops at the first unreadable entry.
TEST(Records, AgreeWithGetRecordAndStopAtAnUnreadableEntry) {
    DnsBytes cut =
        DnsMessageBuilder()
            .Question("example.com", kDnsA)
            .Record(kDnsAnswer, "a.example.com", kDnsA, 1, DnsWriter().Address("192.0.2.1").Bytes())
            .Record(kDnsAnswer, "b.example.com", kDnsA, 2, DnsWriter().Address("192.0.2.2").Bytes())
            .Record(kDnsAnswer, "c.example.com", kDnsA, 3, DnsWriter().Address("192.0.2.3").Bytes())
            .Build();
    cut.pop_back();
    for (const DnsBytes& bytes : {FourSectionReply(), cut}) {
        const DnsMessage message = Parse(bytes);
        for (int section = kDnsQuestion; section <= kDnsAdditional; ++section) {
            SCOPED_TRACE(section);
            std::vector<std::string> walked;
            for (const DnsRecord& record : message.Records(section)) {
                walked.push_back(record.name + "/" + std::to_string(record.rdata));
            }
            std::vector<std::string> indexed;
            for (unsigned i = 0; const auto record = message.GetRecord(section, i); ++i) {
                indexed.push_back(record->name + "/" + std::to_string(record->rdata));
            }
            EXPECT_EQ(walked, indexed);
        }
    }
    EXPECT_EQ(Parse(cut).Records(kDnsAnswer).size(), 2u);
}

TEST(GetRecord, RecordWhoseDataRunsPastTheEndIsUnreadable) {
    DnsBytes bytes = FourSectionReply();
    bytes.pop_back();  // the additional A record loses an octet of its data
    const DnsMessage message = Parse(bytes);
    EXPECT_TRUE(message.GetRecord(kDnsAuthority, 0).has_value());
    EXPECT_FALSE(message.GetRecord(kDnsAdditional, 0).has_value());
}

TEST(GetRecord, CountsLargerThanTheMessageStopTheWalk) {
    DnsBytes bytes = FourSectionReply();
    bytes[7] = 3;  // ANCOUNT 3, but only 2 answers: the third "answer" is the authority record
    const DnsMessage message = Parse(bytes);
    EXPECT_TRUE(message.GetRecord(kDnsAnswer, 1).has_value());
    const auto third = message.GetRecord(kDnsAnswer, 2);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->type, kDnsNs);
    EXPECT_FALSE(message.GetRecord(kDnsAdditional, 0).has_value());  // would start past the end
}

TEST(GetRecord, FixedFieldsCutShortAreUnreadable) {
    const DnsBytes bytes = DnsWriter()
                               .Raw(DnsMessageBuilder().Counts(1, 1, 0, 0).Build())
                               .Name("a")
                               .U16(1)
                               .U16(1)
                               .Name("a")
                               .U16(1)
                               .U16(1)
                               .U16(0)  // TTL cut in half
                               .Bytes();
    const DnsMessage message = Parse(bytes);
    EXPECT_TRUE(message.GetRecord(kDnsQuestion, 0).has_value());
    EXPECT_FALSE(message.GetRecord(kDnsAnswer, 0).has_value());
}

TEST(GetRecord, BadQuestionNameHidesEveryLaterSection) {
    const DnsBytes bytes = DnsWriter()
                               .Raw(DnsMessageBuilder().Counts(1, 1, 0, 0).Build())
                               .Pointer(12)  // a loop
                               .U16(1)
                               .U16(1)
                               .Name("a")
                               .U16(1)
                               .U16(1)
                               .U32(0)
                               .U16(0)
                               .Bytes();
    const DnsMessage message = Parse(bytes);
    EXPECT_FALSE(message.GetRecord(kDnsQuestion, 0).has_value());
    EXPECT_FALSE(message.GetRecord(kDnsAnswer, 0).has_value());
}

}  // namespace
}  // namespace lp
