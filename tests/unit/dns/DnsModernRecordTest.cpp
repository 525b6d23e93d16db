// The record types beyond the classic sixteen: each read from wire data written by the tests' own encoder
// and shown as FormatRecordData writes it; the values are those dig shows for the same data.
#include <gtest/gtest.h>

#include <string>

#include "dns/DnsRecordData.h"
#include "dns/DnsRecordText.h"
#include "dns/DnsTypes.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsWriter;

DnsBytes FromHex(std::string_view hex) {
    DnsBytes bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

// A reply to "example.com" (question name at offset 12) whose one answer has the given data.
std::string Text(std::uint16_t type, const DnsBytes& rdata) {
    const DnsBytes bytes = DnsMessageBuilder()
                               .Question("example.com", type)
                               .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), type, 60, rdata)
                               .Build();
    const auto message = DnsMessage::FromBytes(bytes);
    const auto record = message->GetRecord(kDnsAnswer, 0);
    EXPECT_TRUE(record.has_value());
    return record ? FormatRecordData(*message, *record) : "(no record)";
}

// RFC 4034 5.4: the DNSKEY of dskey.example.com, whose key tag is 60485.
const char* kRfc4034Key =
    "01039e8a247418e318903b215a848acfd5f37f026bd4062db26c774c690968d5d56df8bfda91e6f36d9a279888f41333357c5e60"
    "2999"
    "0d10fdf5663062a512763326980a615ddbf17a05ddfcce7e5fb3abcca05a31b0957452d4521e83870789063115bf97f6c308ccf5"
    "7cdc"
    "9ce7fe10f6ed1bd0cc0660038c50dcdb0feb963c2f17";

struct Case {
    const char* what;
    std::uint16_t type;
    DnsBytes rdata;
    const char* text;
};

TEST(FormatRecordData, ShowsEachNewerTypeOnOneLabelledLine) {
    const DnsBytes v6 = FromHex("20010db8000000000001000000000001");
    const Case cases[] = {
        {"AAAA, zero runs cut as RFC 5952 says", kDnsAaaa, v6, "IPv6 Address: 2001:db8::1:0:0:1"},
        {"SRV", kDnsSrv, DnsWriter().U16(10).U16(60).U16(5060).NameThenPointer("sip", 12).Bytes(),
         "Priority: 10  Weight: 60  Port: 5060  Target: sip.example.com"},
        {"SRV with the root as target: no service", kDnsSrv, DnsWriter().U16(0).U16(0).U16(0).U8(0).Bytes(),
         "Priority: 0  Weight: 0  Port: 0  Target: ."},
        {"NAPTR", kDnsNaptr,
         DnsWriter()
             .U16(100)
             .U16(10)
             .CharString("U")
             .CharString("E2U+sip")
             .CharString("!^.*$!sip:info@example.com!")
             .U8(0)
             .Bytes(),
         R"(Order: 100  Preference: 10  Flags: "U"  Services: "E2U+sip"  Regexp: "!^.*$!sip:info@example.com!"  )"
         R"(Replacement: .)"},
        {"DS", kDnsDs, DnsWriter().U16(60485).U8(5).U8(1).Raw(FromHex("2bb183af5f22588179a53b0a")).Bytes(),
         "Key Tag: 60485  Algorithm: 5  Digest Type: 1  Digest: 2BB183AF5F22588179A53B0A"},
        {"SSHFP", kDnsSshfp, DnsWriter().U8(4).U8(2).Raw(FromHex("00ff10")).Bytes(),
         "Algorithm: 4  Fingerprint Type: 2  Fingerprint: 00FF10"},
        {"RRSIG, times as YYYYMMDDHHmmSS in UTC", kDnsRrsig,
         DnsWriter()
             .U16(kDnsAaaa)
             .U8(13)
             .U8(2)
             .U32(3600)
             .U32(4294967295u)
             .U32(0)
             .U16(12345)
             .Pointer(12)
             .Raw({1, 2, 3})
             .Bytes(),
         "Type Covered: AAAA  Algorithm: 13  Labels: 2  Original TTL: 3600  Expiration: 21060207062815  "
         "Inception: 19700101000000  Key Tag: 12345  Signer: example.com"},
        {"RRSIG covering a type without a name", kDnsRrsig,
         DnsWriter().U16(1234).U8(8).U8(1).U32(60).U32(1798761600).U32(1796083200).U16(1).U8(0).Bytes(),
         "Type Covered: TYPE1234  Algorithm: 8  Labels: 1  Original TTL: 60  Expiration: 20270101000000  "
         "Inception: 20261201000000  Key Tag: 1  Signer: ."},
        // Window 0: A(1) NS(2) SOA(6) AAAA(28) RRSIG(46) NSEC(47) DNSKEY(48); window 1: CAA(257).
        {"NSEC across two windows", kDnsNsec,
         DnsWriter()
             .NameThenPointer("host", 12)
             .Raw({0, 7, 0x62, 0x00, 0x00, 0x08, 0x00, 0x03, 0x80})
             .Raw({1, 1, 0x40})
             .Bytes(),
         "Next Domain: host.example.com  Types: A NS SOA AAAA RRSIG NSEC DNSKEY CAA"},
        {"DNSKEY with its RFC 4034 key tag", kDnsDnskey,
         DnsWriter().U16(256).U8(3).U8(5).Raw(FromHex(kRfc4034Key)).Bytes(),
         "Flags: 256  Protocol: 3  Algorithm: 5  Key Tag: 60485"},
        // Appendix B.1: the tag of RSA/MD5 is the third- and second-last octets of the key.
        {"DNSKEY of algorithm 1", kDnsDnskey,
         DnsWriter().U16(257).U8(3).U8(1).Raw({0x01, 0x03, 0xAA, 0xBB, 0xCC, 0xDD}).Bytes(),
         "Flags: 257  Protocol: 3  Algorithm: 1  Key Tag: 48076"},
        {"TLSA", kDnsTlsa, DnsWriter().U8(3).U8(1).U8(1).Raw(FromHex("0c72ac70")).Bytes(),
         "Usage: 3  Selector: 1  Matching Type: 1  Data: 0C72AC70"},
        {"SVCB with every named key", kDnsSvcb,
         DnsWriter()
             .U16(1)
             .NameThenPointer("svc", 12)
             .U16(0)
             .U16(4)
             .U16(1)
             .U16(3)  // mandatory=alpn,port
             .U16(1)
             .U16(7)
             .CharString("h2")
             .CharString("h,3")  // alpn
             .U16(2)
             .U16(0)  // no-default-alpn
             .U16(3)
             .U16(2)
             .U16(8443)  // port
             .U16(4)
             .U16(8)
             .Address("192.0.2.1")
             .Address("192.0.2.2")
             .U16(5)
             .U16(2)
             .Raw({0xFB, 0xFF})  // ech
             .U16(6)
             .U16(16)
             .Raw(v6)
             .U16(7)
             .U16(16)
             .Chars("/dns-query{?dns}")
             .U16(8)
             .U16(0)  // ohttp
             .U16(65000)
             .U16(3)
             .Chars("abc")
             .U16(65001)
             .U16(0)
             .Bytes(),
         R"(Priority: 1  Target: svc.example.com  Parameters: mandatory=alpn,port alpn="h2,h\\,3" )"
         R"(no-default-alpn port=8443 ipv4hint=192.0.2.1,192.0.2.2 ech=+/8= ipv6hint=2001:db8::1:0:0:1 )"
         R"(dohpath="/dns-query{?dns}" ohttp key65000="abc" key65001)"},
        {"HTTPS in alias mode", kDnsHttps, DnsWriter().U16(0).NameThenPointer("cdn", 12).Bytes(),
         "Priority: 0  Target: cdn.example.com  Parameters: "},
        {"SVCB values that break their key's format show generically", kDnsSvcb,
         DnsWriter()
             .U16(1)
             .U8(0)
             .U16(1)
             .U16(1)
             .U8(0)  // alpn of one empty string
             .U16(2)
             .U16(1)
             .U8(7)  // no-default-alpn with a value
             .U16(3)
             .U16(1)
             .U8(80)  // port of one octet
             .U16(4)
             .U16(3)
             .Raw({192, 0, 2})  // ipv4hint of three octets
             .Bytes(),
         // Octets that are not UTF-8 read as Latin-1: 0xC0 is a letter, the others are controls.
         "Priority: 1  Target: .  Parameters: key1=\"\\x00\" key2=\"\\x07\" key3=\"P\" "
         "key4=\"\u00c0\\x00\\x02\""},
        {"CAA", kDnsCaa, DnsWriter().U8(128).CharString("iodef").Chars("mailto:security@example.com").Bytes(),
         R"(Flags: 128  Tag: iodef  Value: "mailto:security@example.com")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.type, c.rdata), c.text) << c.what;
    }
}

TEST(FormatRecordData, MalformedNewerDataLeavesTheValuesEmpty) {
    const Case cases[] = {
        {"AAAA of 15 octets", kDnsAaaa, DnsBytes(15, 1), "IPv6 Address: "},
        {"AAAA of 17 octets", kDnsAaaa, DnsBytes(17, 1), "IPv6 Address: "},
        {"SRV with octets after its target", kDnsSrv, DnsWriter().U16(1).U16(2).U16(3).U8(0).U8(9).Bytes(),
         "Priority: 0  Weight: 0  Port: 0  Target: "},
        {"NAPTR cut inside its regexp", kDnsNaptr,
         DnsWriter().U16(1).U16(2).CharString("S").CharString("x").U8(10).Chars("ab").Bytes(),
         R"(Order: 0  Preference: 0  Flags: ""  Services: ""  Regexp: ""  Replacement: )"},
        {"DS of three octets", kDnsDs, {0, 1, 2}, "Key Tag: 0  Algorithm: 0  Digest Type: 0  Digest: "},
        {"RRSIG without its signer", kDnsRrsig,
         DnsWriter().U16(1).U8(8).U8(1).U32(1).U32(2).U32(3).U16(4).Bytes(),
         "Type Covered:   Algorithm: 0  Labels: 0  Original TTL: 0  Expiration:   Inception:   Key Tag: 0  "
         "Signer: "},
        {"NSEC windows out of order", kDnsNsec, DnsWriter().U8(0).Raw({1, 1, 0x40}).Raw({0, 1, 0x40}).Bytes(),
         "Next Domain:   Types: "},
        {"NSEC window of length 0", kDnsNsec, DnsWriter().U8(0).Raw({0, 0}).Bytes(),
         "Next Domain:   Types: "},
        {"NSEC window of length 33", kDnsNsec, DnsWriter().U8(0).U8(0).U8(33).Raw(DnsBytes(33, 0xFF)).Bytes(),
         "Next Domain:   Types: "},
        {"NSEC window longer than the data", kDnsNsec, DnsWriter().U8(0).Raw({0, 4, 0x40}).Bytes(),
         "Next Domain:   Types: "},
        {"DNSKEY of three octets", kDnsDnskey, {1, 1, 3}, "Flags: 0  Protocol: 0  Algorithm: 0  Key Tag: 0"},
        {"TLSA of two octets", kDnsTlsa, {3, 1}, "Usage: 0  Selector: 0  Matching Type: 0  Data: "},
        {"SVCB keys out of order", kDnsSvcb,
         DnsWriter().U16(1).U8(0).U16(3).U16(2).U16(443).U16(1).U16(3).CharString("h2").Bytes(),
         "Priority: 0  Target:   Parameters: "},
        {"SVCB key repeated", kDnsSvcb,
         DnsWriter().U16(1).U8(0).U16(3).U16(2).U16(443).U16(3).U16(2).U16(80).Bytes(),
         "Priority: 0  Target:   Parameters: "},
        {"SVCB value longer than the data", kDnsHttps,
         DnsWriter().U16(1).U8(0).U16(3).U16(9).U16(443).Bytes(), "Priority: 0  Target:   Parameters: "},
        {"CAA tag longer than the data", kDnsCaa, DnsWriter().U8(0).U8(9).Chars("iss").Bytes(),
         "Flags: 0  Tag:   Value: "},
        {"a type without a reader", 99, {1, 2, 3}, "Unknown RDATA"},
        {"NSEC3, not among the types shown", 50, {1, 2, 3}, "Unknown RDATA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(c.type, c.rdata), c.text) << c.what;
    }
}

// No control octet a server sends reaches the text raw, and no line end can start a line of its own.
TEST(FormatRecordData, StringsFromTheNetworkAreMadeSafe) {
    const std::string hostile("\x1b[2J\r\nName=forged  Type=A\0!", 27);
    const Case cases[] = {
        {"TXT", kDnsTxt,
         DnsWriter()
             .CharString(hostile)
             .CharString("\x9b"
                         "1m")
             .Bytes(),
         R"(\x1b[2J\x0d\x0aName=forged  Type=A\x00!\x9b1m)"},
        {"HINFO", kDnsHinfo, DnsWriter().CharString("\x07").CharString("a\nb\tc").Bytes(),
         R"(Host Information: CPU=\x07, OS=a\x0ab\x09c)"},
        {"NULL", kDnsNull, DnsWriter().Chars("\x1b]0;title\x07").Bytes(), R"(NULL: \x1b]0;title\x07)"},
        {"NAPTR", kDnsNaptr,
         DnsWriter().U16(1).U16(2).CharString("\r").CharString("a\"b").CharString("c\\d").U8(0).Bytes(),
         R"(Order: 1  Preference: 2  Flags: "\x0d"  Services: "a\"b"  Regexp: "c\\d"  Replacement: .)"},
        {"CAA", kDnsCaa, DnsWriter().U8(0).CharString("is\nsue").Chars("ca\r\n").Bytes(),
         R"(Flags: 0  Tag: is\x0asue  Value: "ca\x0d\x0a")"},
        {"SVCB", kDnsSvcb,
         DnsWriter().U16(1).U8(0).U16(1).U16(3).CharString("\x1b\n").U16(9).U16(2).Chars("\n\x1b").Bytes(),
         R"(Priority: 1  Target: .  Parameters: alpn="\x1b\x0a" key9="\x0a\x1b")"},
    };
    for (const auto& c : cases) {
        const std::string text = Text(c.type, c.rdata);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(text.find_first_of(std::string("\x1b\r\n\x07\t\0", 6)), std::string::npos) << c.what;
    }
}

TEST(ReadTxt, JoinsEveryStringWithoutASeparator) {
    const struct {
        DnsBytes rdata;
        std::optional<std::string> text;
    } cases[] = {
        {DnsWriter().CharString("v=DKIM1; k=rsa; ").CharString("p=MIIB").Bytes(), "v=DKIM1; k=rsa; p=MIIB"},
        {DnsWriter().CharString("").CharString("b").CharString("").Bytes(), "b"},
        {DnsWriter().CharString(std::string(255, 'x')).CharString("y").Bytes(), std::string(255, 'x') + "y"},
        {DnsWriter().CharString("a").U8(5).Chars("bc").Bytes(), std::nullopt},  // the second overruns
        {{}, std::nullopt},
    };
    for (const auto& [rdata, text] : cases) {
        const DnsBytes bytes = DnsMessageBuilder().Record(kDnsAnswer, "t", kDnsTxt, 60, rdata).Build();
        const auto message = DnsMessage::FromBytes(bytes);
        EXPECT_EQ(ReadTxt(*message, *message->GetRecord(kDnsAnswer, 0)), text);
    }
}

}  // namespace
}  // namespace lp
