#include "dns/DnsSecData.h"

#include "dns/DnsRdataCursor.h"

namespace lp {
namespace {

// RFC 4034 4.1.2: window blocks in increasing order, each a window number, a length of 1 to 32 and that
// many octets; bit 0 of the first octet is type window * 256.
bool ReadTypeBitmap(RdataCursor& c, std::vector<std::uint16_t>& types) {
    int lastWindow = -1;
    while (!c.AtEnd()) {
        std::uint8_t window = 0;
        std::uint8_t length = 0;
        std::string bits;
        if (!c.U8(window) || window <= lastWindow || !c.U8(length) || length == 0 || length > 32 ||
            !c.Bytes(length, bits)) {
            return false;
        }
        lastWindow = window;
        for (std::size_t octet = 0; octet < bits.size(); ++octet) {
            for (int bit = 0; bit < 8; ++bit) {
                if (static_cast<std::uint8_t>(bits[octet]) & (0x80 >> bit)) {
                    types.push_back(static_cast<std::uint16_t>(window * 256 + octet * 8 + bit));
                }
            }
        }
    }
    return true;
}

}  // namespace

std::optional<DnsDs> ReadDs(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsDs>(message, record, [](RdataCursor& c, DnsDs& ds) {
        return c.U16(ds.keyTag) && c.U8(ds.algorithm) && c.U8(ds.digestType) && c.Rest(ds.digest);
    });
}

std::optional<DnsRrsig> ReadRrsig(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsRrsig>(message, record, [](RdataCursor& c, DnsRrsig& sig) {
        std::string signature;
        return c.U16(sig.typeCovered) && c.U8(sig.algorithm) && c.U8(sig.labels) && c.U32(sig.originalTtl) &&
               c.U32(sig.expiration) && c.U32(sig.inception) && c.U16(sig.keyTag) && c.Name(sig.signer) &&
               c.Rest(signature);
    });
}

std::optional<DnsNsec> ReadNsec(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsNsec>(message, record, [](RdataCursor& c, DnsNsec& nsec) {
        return c.Name(nsec.next) && ReadTypeBitmap(c, nsec.types);
    });
}

std::optional<DnsDnskey> ReadDnskey(const DnsMessage& message, const DnsRecord& record) {
    auto key = ReadWith<DnsDnskey>(message, record, [](RdataCursor& c, DnsDnskey& dnskey) {
        return c.U16(dnskey.flags) && c.U8(dnskey.protocol) && c.U8(dnskey.algorithm) && c.Rest(dnskey.key);
    });
    if (key) {
        key->keyTag = KeyTag(message.Bytes().subspan(record.rdata, record.rdlength));
    }
    return key;
}

std::uint16_t KeyTag(std::span<const std::uint8_t> rdata) {
    // B.1: algorithm 1 (RSA/MD5) takes the tag from the modulus, the third- and second-last octets of the
    // key.
    if (rdata.size() >= 4 && rdata[3] == 1) {
        return rdata.size() >= 7
                   ? static_cast<std::uint16_t>(rdata[rdata.size() - 3] << 8 | rdata[rdata.size() - 2])
                   : 0;
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < rdata.size(); ++i) {
        sum += (i & 1) != 0 ? rdata[i] : static_cast<std::uint32_t>(rdata[i]) << 8;
    }
    sum += sum >> 16 & 0xFFFF;
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace lp
