#include "dns/DnsModernText.h"

#include <cstdint>

#include "core/MessageFormat.h"
#include "dns/DnsPresentation.h"
#include "dns/DnsSecData.h"
#include "dns/DnsServiceData.h"
#include "dns/DnsSvcParams.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

std::int64_t N(std::uint32_t value) {
    return std::int64_t{value};
}

std::string AaaaText(const DnsMessage& message, const DnsRecord& record) {
    const auto address = ReadIpv6(message, record);
    return FormatMessage("IPv6 Address: %1!s!", {address ? address->ToString() : std::string()});
}

std::string SrvText(const DnsMessage& message, const DnsRecord& record) {
    const auto srv = ReadSrv(message, record);
    const DnsSrv v = srv.value_or(DnsSrv());
    return FormatMessage("Priority: %1!d!  Weight: %2!d!  Port: %3!d!  Target: %4!s!",
                         {N(v.priority), N(v.weight), N(v.port), srv ? DataName(v.target) : std::string()});
}

std::string NaptrText(const DnsMessage& message, const DnsRecord& record) {
    const auto naptr = ReadNaptr(message, record);
    const DnsNaptr v = naptr.value_or(DnsNaptr());
    return FormatMessage(
        "Order: %1!d!  Preference: %2!d!  Flags: %3!s!  Services: %4!s!  Regexp: %5!s!  Replacement: %6!s!",
        {N(v.order), N(v.preference), Quoted(v.flags), Quoted(v.services), Quoted(v.regexp),
         naptr ? DataName(v.replacement) : std::string()});
}

std::string DsText(const DnsMessage& message, const DnsRecord& record) {
    const DnsDs v = ReadDs(message, record).value_or(DnsDs());
    return FormatMessage("Key Tag: %1!d!  Algorithm: %2!d!  Digest Type: %3!d!  Digest: %4!s!",
                         {N(v.keyTag), N(v.algorithm), N(v.digestType), Hex(v.digest)});
}

std::string SshfpText(const DnsMessage& message, const DnsRecord& record) {
    const DnsSshfp v = ReadSshfp(message, record).value_or(DnsSshfp());
    return FormatMessage("Algorithm: %1!d!  Fingerprint Type: %2!d!  Fingerprint: %3!s!",
                         {N(v.algorithm), N(v.fingerprintType), Hex(v.fingerprint)});
}

std::string RrsigText(const DnsMessage& message, const DnsRecord& record) {
    const auto sig = ReadRrsig(message, record);
    const DnsRrsig v = sig.value_or(DnsRrsig());
    return FormatMessage(
        "Type Covered: %1!s!  Algorithm: %2!d!  Labels: %3!d!  Original TTL: %4!d!  Expiration: %5!s!  "
        "Inception: %6!s!  Key Tag: %7!d!  Signer: %8!s!",
        {sig ? TypeMnemonic(v.typeCovered) : std::string(), N(v.algorithm), N(v.labels), N(v.originalTtl),
         sig ? DnssecTime(v.expiration) : std::string(), sig ? DnssecTime(v.inception) : std::string(),
         N(v.keyTag), sig ? DataName(v.signer) : std::string()});
}

std::string NsecText(const DnsMessage& message, const DnsRecord& record) {
    const auto nsec = ReadNsec(message, record);
    std::string types;
    for (const std::uint16_t type : nsec ? nsec->types : std::vector<std::uint16_t>()) {
        types += (types.empty() ? "" : " ") + TypeMnemonic(type);
    }
    return FormatMessage("Next Domain: %1!s!  Types: %2!s!",
                         {nsec ? DataName(nsec->next) : std::string(), types});
}

std::string DnskeyText(const DnsMessage& message, const DnsRecord& record) {
    const DnsDnskey v = ReadDnskey(message, record).value_or(DnsDnskey());
    return FormatMessage("Flags: %1!d!  Protocol: %2!d!  Algorithm: %3!d!  Key Tag: %4!d!",
                         {N(v.flags), N(v.protocol), N(v.algorithm), N(v.keyTag)});
}

std::string TlsaText(const DnsMessage& message, const DnsRecord& record) {
    const DnsTlsa v = ReadTlsa(message, record).value_or(DnsTlsa());
    return FormatMessage("Usage: %1!d!  Selector: %2!d!  Matching Type: %3!d!  Data: %4!s!",
                         {N(v.usage), N(v.selector), N(v.matchingType), Hex(v.data)});
}

std::string SvcbText(const DnsMessage& message, const DnsRecord& record) {
    const auto svcb = ReadSvcb(message, record);
    const DnsSvcb v = svcb.value_or(DnsSvcb());
    return FormatMessage("Priority: %1!d!  Target: %2!s!  Parameters: %3!s!",
                         {N(v.priority), svcb ? DataName(v.target) : std::string(), SvcParamsText(v.params)});
}

std::string CaaText(const DnsMessage& message, const DnsRecord& record) {
    const auto caa = ReadCaa(message, record);
    const DnsCaa v = caa.value_or(DnsCaa());
    return FormatMessage("Flags: %1!d!  Tag: %2!s!  Value: %3!s!",
                         {N(v.flags), FieldText(v.tag), caa ? Quoted(v.value) : std::string()});
}

}  // namespace

std::optional<std::string> ModernRecordText(const DnsMessage& message, const DnsRecord& record) {
    using Text = std::string (*)(const DnsMessage&, const DnsRecord&);
    static constexpr std::pair<std::uint16_t, Text> kTexts[] = {
        {kDnsAaaa, &AaaaText},   {kDnsSrv, &SrvText},     {kDnsNaptr, &NaptrText}, {kDnsDs, &DsText},
        {kDnsSshfp, &SshfpText}, {kDnsRrsig, &RrsigText}, {kDnsNsec, &NsecText},   {kDnsDnskey, &DnskeyText},
        {kDnsTlsa, &TlsaText},   {kDnsSvcb, &SvcbText},   {kDnsHttps, &SvcbText},  {kDnsCaa, &CaaText},
    };
    for (const auto& [type, text] : kTexts) {
        if (type == record.type) {
            return text(message, record);
        }
    }
    return std::nullopt;
}

}  // namespace lp
