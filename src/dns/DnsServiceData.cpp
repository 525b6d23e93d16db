#include <algorithm>

#include "dns/DnsServiceData.h"

#include "dns/DnsRdataCursor.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsTypes.h"

namespace lp {

std::optional<IpAddress> ReadIpv6(const DnsMessage& message, const DnsRecord& record) {
    // RFC 3596 2.2: exactly 16 octets.
    if (record.rdlength != 16) {
        return std::nullopt;
    }
    const auto bytes =
        ReadWith<IpAddress::V6Bytes>(message, record, [](RdataCursor& c, IpAddress::V6Bytes& out) {
            std::string octets;
            if (!c.Bytes(out.size(), octets)) {
                return false;
            }
            std::copy(octets.begin(), octets.end(), out.begin());
            return true;
        });
    return bytes ? std::optional(IpAddress::FromV6(*bytes)) : std::nullopt;
}

std::optional<IpAddress> ReadHostAddress(const DnsMessage& message, const DnsRecord& record) {
    if (record.type == kDnsAaaa) {
        return ReadIpv6(message, record);
    }
    const auto address = ReadIpv4(message, record);
    return address ? std::optional(IpAddress::FromV4(*address)) : std::nullopt;
}

std::optional<DnsSrv> ReadSrv(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsSrv>(message, record, [](RdataCursor& c, DnsSrv& srv) {
        return c.U16(srv.priority) && c.U16(srv.weight) && c.U16(srv.port) && c.Name(srv.target) && c.AtEnd();
    });
}

std::optional<DnsNaptr> ReadNaptr(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsNaptr>(message, record, [](RdataCursor& c, DnsNaptr& naptr) {
        return c.U16(naptr.order) && c.U16(naptr.preference) && c.CharString(naptr.flags) &&
               c.CharString(naptr.services) && c.CharString(naptr.regexp) && c.Name(naptr.replacement) &&
               c.AtEnd();
    });
}

std::optional<DnsSshfp> ReadSshfp(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsSshfp>(message, record, [](RdataCursor& c, DnsSshfp& sshfp) {
        return c.U8(sshfp.algorithm) && c.U8(sshfp.fingerprintType) && c.Rest(sshfp.fingerprint);
    });
}

std::optional<DnsTlsa> ReadTlsa(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsTlsa>(message, record, [](RdataCursor& c, DnsTlsa& tlsa) {
        return c.U8(tlsa.usage) && c.U8(tlsa.selector) && c.U8(tlsa.matchingType) && c.Rest(tlsa.data);
    });
}

std::optional<DnsSvcb> ReadSvcb(const DnsMessage& message, const DnsRecord& record) {
    return ReadWith<DnsSvcb>(message, record, [](RdataCursor& c, DnsSvcb& svcb) {
        if (!c.U16(svcb.priority) || !c.Name(svcb.target)) {
            return false;
        }
        while (!c.AtEnd()) {
            DnsSvcParam param;
            std::uint16_t length = 0;
            if (!c.U16(param.key) || !c.U16(length) || !c.Bytes(length, param.value)) {
                return false;
            }
            // RFC 9460 2.2: keys in strictly increasing order, or the record is malformed.
            if (!svcb.params.empty() && param.key <= svcb.params.back().key) {
                return false;
            }
            svcb.params.push_back(std::move(param));
        }
        return true;
    });
}

std::optional<DnsCaa> ReadCaa(const DnsMessage& message, const DnsRecord& record) {
    // RFC 8659 4.1: the tag has its length octet; the value is the rest of the data.
    return ReadWith<DnsCaa>(message, record, [](RdataCursor& c, DnsCaa& caa) {
        return c.U8(caa.flags) && c.CharString(caa.tag) && c.Rest(caa.value);
    });
}

}  // namespace lp
