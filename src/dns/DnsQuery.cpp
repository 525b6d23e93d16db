#include "dns/DnsQuery.h"

#include <string>

#include "core/Ipv4.h"
#include "dns/DnsName.h"
#include "dns/DnsTypes.h"

namespace lp {
namespace {

void AppendU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
}

}  // namespace

std::optional<std::string> BuildQuery(std::string_view name, std::uint16_t type, bool recursionDesired,
                                      std::uint16_t id) {
    return BuildQuery(Target::From(std::string(name)), type, recursionDesired, id);
}

std::optional<std::string> BuildQuery(const Target& name, std::uint16_t type, bool recursionDesired,
                                      std::uint16_t id) {
    const auto wireName = name.address ? PackName(ReverseName(*name.address)) : PackName(name.text);
    if (!wireName) {
        return std::nullopt;
    }
    std::string query;
    AppendU16(query, id);
    query += static_cast<char>(recursionDesired ? 0x01 : 0x00);  // QR 0, Opcode 0 (QUERY), RD
    query += '\0';                                               // RA, Z, RCODE
    AppendU16(query, 1);                                         // QDCOUNT
    AppendU16(query, 0);
    AppendU16(query, 0);
    AppendU16(query, 0);
    query += *wireName;
    AppendU16(query, type);
    AppendU16(query, kDnsClassIn);
    return query;
}

}  // namespace lp
