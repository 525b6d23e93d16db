#include <gtest/gtest.h>

#include <string>

#include "dns/DnsRecordData.h"
#include "dns/DnsTypes.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsWriter;
using test::WireName;

// A reply to "example.com" (question name at offset 12) with one answer of the given data.
struct OneRecord {
    DnsMessage message;
    DnsRecord record;
};

OneRecord Answer(std::uint16_t type, const DnsBytes& rdata) {
    const DnsBytes bytes = DnsMessageBuilder()
                               .Question("example.com", type)
                               .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), type, 60, rdata)
                               .Build();
    auto message = DnsMessage::FromBytes(bytes);
    auto record = message->GetRecord(kDnsAnswer, 0);
    EXPECT_TRUE(record.has_value());
    return {*message, record.value_or(DnsRecord())};
}

TEST(ReadAddress, ReadsFourOctets) {
    const auto [message, record] = Answer(kDnsA, DnsWriter().Address("192.0.2.45").Bytes());
    EXPECT_EQ(ReadAddress(message, record), "192.0.2.45");
    EXPECT_EQ(ReadIpv4(message, record), 0xC000022Du);
}

TEST(ReadAddress, FailsOnShortData) {
    const auto [message, record] = Answer(kDnsA, DnsWriter().U8(192).U8(0).Bytes());
    EXPECT_FALSE(ReadAddress(message, record).has_value());
}

// The data of the record after the short A is the next record's; it must not be read as the address.
TEST(ReadAddress, DoesNotReadIntoTheNextRecord) {
    const DnsBytes bytes = DnsMessageBuilder()
                               .Record(kDnsAnswer, "a", kDnsA, 60, DnsWriter().U8(192).U8(0).Bytes())
                               .Record(kDnsAnswer, "b", kDnsA, 60, DnsWriter().Address("192.0.2.1").Bytes())
                               .Build();
    const auto message = DnsMessage::FromBytes(bytes);
    const auto record = message->GetRecord(kDnsAnswer, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(ReadAddress(*message, *record).has_value());
}

TEST(ReadName, ReadsCompressedNames) {
    const auto [message, record] = Answer(kDnsCname, DnsWriter().NameThenPointer("www", 12).Bytes());
    EXPECT_EQ(ReadName(message, record), "www.example.com");
}

TEST(ReadName, NameMustEndInsideTheRecordData) {
    // RDLENGTH 3 covers only "\3www"; the pointer after it belongs to the message, not the record.
    const DnsBytes bytes =
        DnsWriter()
            .Raw(DnsMessageBuilder().Question("example.com", kDnsNs).Counts(1, 1, 0, 0).Build())
            .Pointer(12)
            .U16(kDnsNs)
            .U16(1)
            .U32(60)
            .U16(3)
            .NameThenPointer("www", 12)
            .Bytes();
    const auto message = DnsMessage::FromBytes(bytes);
    const auto record = message->GetRecord(kDnsAnswer, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(ReadName(*message, *record).has_value());
}

TEST(ReadName, PointerLoopInsideTheDataFails) {
    const auto [message, record] = Answer(kDnsNs, DnsWriter().NameThenPointer("a", 41).Bytes());
    ASSERT_EQ(record.rdata, 41u);
    EXPECT_FALSE(ReadName(message, record).has_value());
}

TEST(ReadSoa, ReadsNamesAndUnsignedNumbers) {
    const auto [message, record] = Answer(kDnsSoa, DnsWriter()
                                                       .NameThenPointer("ns1", 12)
                                                       .NameThenPointer("hostmaster", 12)
                                                       .U32(4294967295u)
                                                       .U32(7200)
                                                       .U32(900)
                                                       .U32(1209600)
                                                       .U32(300)
                                                       .Bytes());
    const auto soa = ReadSoa(message, record);
    ASSERT_TRUE(soa.has_value());
    EXPECT_EQ(soa->primary, "ns1.example.com");
    EXPECT_EQ(soa->mailbox, "hostmaster.example.com");
    EXPECT_EQ(soa->serial, 4294967295u);
    EXPECT_EQ(soa->refresh, 7200u);
    EXPECT_EQ(soa->retry, 900u);
    EXPECT_EQ(soa->expire, 1209600u);
    EXPECT_EQ(soa->minimum, 300u);
}

TEST(ReadSoa, FailsWhenTheLastNumberIsCut) {
    const auto [message, record] =
        Answer(kDnsSoa, DnsWriter().Pointer(12).Pointer(12).U32(1).U32(2).U32(3).U32(4).U16(0).Bytes());
    EXPECT_FALSE(ReadSoa(message, record).has_value());
}

TEST(ReadMx, ReadsPreferenceAndExchange) {
    const auto [message, record] = Answer(kDnsMx, DnsWriter().U16(10).NameThenPointer("mail", 12).Bytes());
    const auto mx = ReadMx(message, record);
    ASSERT_TRUE(mx.has_value());
    EXPECT_EQ(mx->preference, 10);
    EXPECT_EQ(mx->exchange, "mail.example.com");
    const auto [shortMessage, shortRecord] = Answer(kDnsMx, DnsWriter().U8(1).Bytes());
    EXPECT_FALSE(ReadMx(shortMessage, shortRecord).has_value());
}

TEST(ReadHinfo, ReadsTwoCharacterStrings) {
    const auto [message, record] =
        Answer(kDnsHinfo, DnsWriter().CharString("x86-64").CharString("Linux").Bytes());
    const auto hinfo = ReadHinfo(message, record);
    ASSERT_TRUE(hinfo.has_value());
    EXPECT_EQ(hinfo->cpu, "x86-64");
    EXPECT_EQ(hinfo->os, "Linux");
}

TEST(ReadHinfo, StringLongerThanTheDataFails) {
    const auto [message, record] = Answer(kDnsHinfo, DnsWriter().CharString("cpu").U8(9).Chars("os").Bytes());
    EXPECT_FALSE(ReadHinfo(message, record).has_value());
}

TEST(ReadMinfo, ReadsTwoMailboxes) {
    const auto [message, record] =
        Answer(kDnsMinfo, DnsWriter().NameThenPointer("admin", 12).NameThenPointer("errors", 12).Bytes());
    const auto minfo = ReadMinfo(message, record);
    ASSERT_TRUE(minfo.has_value());
    EXPECT_EQ(minfo->responsible, "admin.example.com");
    EXPECT_EQ(minfo->errors, "errors.example.com");
}

TEST(ReadNull, IsTheDataUpToTheFirstZeroOctet) {
    const auto [message, record] = Answer(kDnsNull, DnsWriter().Chars("abc").U8(0).Chars("def").Bytes());
    EXPECT_EQ(ReadNull(message, record), "abc");
    const auto [whole, wholeRecord] = Answer(kDnsNull, DnsWriter().Chars("abc").Bytes());
    EXPECT_EQ(ReadNull(whole, wholeRecord), "abc");
}

TEST(ReadWks, ReadsAddressProtocolAndBitmap) {
    const auto [message, record] =
        Answer(kDnsWks, DnsWriter().Address("192.0.2.10").U8(6).U8(0x00).U8(0x00).U8(0x20).Bytes());
    const auto wks = ReadWks(message, record);
    ASSERT_TRUE(wks.has_value());
    EXPECT_EQ(wks->address, 0xC000020Au);
    EXPECT_EQ(wks->protocol, 6);
    EXPECT_EQ(wks->bitmap, std::string("\0\0\x20", 3));
}

TEST(ReadWks, FewerThanFiveOctetsFails) {
    const auto [message, record] = Answer(kDnsWks, DnsWriter().Address("192.0.2.10").Bytes());
    EXPECT_FALSE(ReadWks(message, record).has_value());
}

TEST(RecordReaders, RecordNotFromThisMessageIsRefused) {
    const auto [message, record] = Answer(kDnsA, DnsWriter().Address("192.0.2.45").Bytes());
    DnsRecord outside = record;
    outside.rdata = message.Bytes().size() - 2;
    EXPECT_FALSE(ReadAddress(message, outside).has_value());
    outside.rdata = message.Bytes().size() + 100;
    outside.rdlength = 0;
    EXPECT_FALSE(ReadNull(message, outside).has_value());
}

}  // namespace
}  // namespace lp
