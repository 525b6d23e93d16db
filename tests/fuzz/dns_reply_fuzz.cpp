// Feeds arbitrary bytes to the DNS reply reader and renderer as if they had come from a server, and
// checks that every name read back packs again to a name that reads as the same text, that the readers of
// the newer types keep the orders their RFCs require, and that no control octet reaches the text but the
// renderer's own line ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dns/DnsFormat.h"
#include "dns/DnsMessage.h"
#include "dns/DnsName.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsTypes.h"

namespace {

// The resolver takes no datagram longer than this (RFC 1035 4.2.1).
constexpr std::size_t kMaxReply = 512;
// More entries than this cannot fit such a message.
constexpr unsigned kMaxEntries = 110;

void CheckNameRoundTrip(const std::string& text) {
    const auto wire = lp::PackName(text);
    if (!wire) {
        __builtin_trap();
    }
    std::vector<std::uint8_t> message(lp::kDnsHeaderSize, 0);
    message.insert(message.end(), wire->begin(), wire->end());
    const auto again = lp::ExpandName(message, lp::kDnsHeaderSize);
    if (!again || again->text != text || again->length != wire->size()) {
        __builtin_trap();
    }
}

template <typename T, typename Key>
void CheckIncreasing(const std::vector<T>& items, Key key) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (key(items[i - 1]) >= key(items[i])) {
            __builtin_trap();
        }
    }
}

void ReadNewerTypes(const lp::DnsMessage& message, const lp::DnsRecord& record) {
    if (const auto srv = lp::ReadSrv(message, record)) {
        CheckNameRoundTrip(srv->target);
    }
    if (const auto naptr = lp::ReadNaptr(message, record)) {
        CheckNameRoundTrip(naptr->replacement);
    }
    if (const auto sig = lp::ReadRrsig(message, record)) {
        CheckNameRoundTrip(sig->signer);
    }
    if (const auto nsec = lp::ReadNsec(message, record)) {
        CheckNameRoundTrip(nsec->next);
        CheckIncreasing(nsec->types, [](std::uint16_t type) { return type; });
    }
    if (const auto svcb = lp::ReadSvcb(message, record)) {
        CheckNameRoundTrip(svcb->target);
        CheckIncreasing(svcb->params, [](const lp::DnsSvcParam& param) { return param.key; });
    }
    if (const auto v6 = lp::ReadIpv6(message, record); v6 && record.rdlength != 16) {
        __builtin_trap();
    }
    (void)lp::ReadDs(message, record);
    (void)lp::ReadSshfp(message, record);
    (void)lp::ReadDnskey(message, record);
    (void)lp::ReadTlsa(message, record);
    (void)lp::ReadCaa(message, record);
}

// Every type whose text is one line: the data's own strings may hold no line end once shown.
bool OneLine(std::uint16_t type) {
    return type != lp::kDnsSoa && type != lp::kDnsWks;
}

void CheckShown(const std::string& text, bool oneLine) {
    for (const char c : text) {
        const auto octet = static_cast<unsigned char>(c);
        const bool lineEnd = !oneLine && (c == '\r' || c == '\n');
        if ((octet < 0x20 && !lineEnd) || octet == 0x7F) {
            __builtin_trap();
        }
    }
}

void ReadEverything(const lp::DnsMessage& message, const lp::DnsRecord& record) {
    if (const auto name = lp::ReadName(message, record)) {
        CheckNameRoundTrip(*name);
    }
    if (const auto soa = lp::ReadSoa(message, record)) {
        CheckNameRoundTrip(soa->primary);
        CheckNameRoundTrip(soa->mailbox);
    }
    if (const auto mx = lp::ReadMx(message, record)) {
        CheckNameRoundTrip(mx->exchange);
    }
    if (const auto minfo = lp::ReadMinfo(message, record)) {
        CheckNameRoundTrip(minfo->responsible);
        CheckNameRoundTrip(minfo->errors);
    }
    (void)lp::ReadTxt(message, record);
    (void)lp::ReadNull(message, record);
    (void)lp::ReadAddress(message, record);
    (void)lp::ReadHinfo(message, record);
    (void)lp::ReadWks(message, record);
    ReadNewerTypes(message, record);
    // Whatever its type says, the data is also shown as each type whose text holds strings from the network.
    for (const std::uint16_t type : std::initializer_list<std::uint16_t>{
             record.type, lp::kDnsTxt, lp::kDnsHinfo, lp::kDnsNull, lp::kDnsNaptr, lp::kDnsSvcb, lp::kDnsCaa,
             lp::kDnsNsec, lp::kDnsRrsig}) {
        lp::DnsRecord as = record;
        as.type = type;
        CheckShown(lp::FormatRecordData(message, as), OneLine(type));
    }
}

void WalkSections(const lp::DnsMessage& message) {
    for (int section = lp::kDnsQuestion; section <= lp::kDnsAdditional; ++section) {
        for (unsigned i = 0; i < std::min(message.Count(section), kMaxEntries); ++i) {
            const auto record = message.GetRecord(section, i);
            if (!record) {
                break;
            }
            CheckNameRoundTrip(record->name);
            if (section == lp::kDnsQuestion) {
                continue;
            }
            if (record->rdata + record->rdlength > message.Bytes().size()) {
                __builtin_trap();
            }
            ReadEverything(message, *record);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxReply) {
        return 0;
    }
    auto message = lp::DnsMessage::FromBytes(std::vector<std::uint8_t>(data, data + size));
    const std::string brief = lp::FormatReply(message ? &*message : nullptr, false);
    const std::string verbose = lp::FormatReply(message ? &*message : nullptr, true);
    if (!message) {
        if (brief != "Unable to lookup domain" || verbose != brief) {
            __builtin_trap();
        }
        return 0;
    }
    if (brief.rfind("\r\nAnswer Section:\r\n", 0) != 0 || verbose.rfind("DNS Message Header:\r\n", 0) != 0) {
        __builtin_trap();
    }
    CheckShown(verbose, false);
    WalkSections(*message);
    return 0;
}
