#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lp::mib {

// An object identifier: its components, compared in the lexicographic order of SNMP (RFC 1155).
using Oid = std::vector<std::uint32_t>;

// Value types of answers (RFC 1155 ASN.1 tags); requests carry kNull.
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kIpAddress = 0x40;
inline constexpr std::uint8_t kCounter = 0x41;
inline constexpr std::uint8_t kGauge = 0x42;

// SNMPv1 error status of a request that found no such object, or none after it (RFC 1157).
inline constexpr std::uint32_t kNoSuchName = 2;
// The error status of a request whose source could not be read.
inline constexpr std::uint32_t kGenErr = 5;

struct Value {
    std::uint8_t type = kNull;
    // INTEGER (two's complement), Counter and Gauge. Linux keeps its counters in 64 bits, and they are
    // kept whole here rather than wrapped at 2^32, so a printed figure is the kernel's own.
    std::uint64_t number = 0;
    // OCTET STRING; IpAddress as four octets in network order.
    std::string octets;

    bool operator==(const Value&) const = default;
};

struct VarBind {
    Oid name;
    Value value;
};

struct ErrorStatus {
    std::uint32_t status = 0;
    std::uint32_t index = 0;  // 1-based binding that failed
};

// True when oid lies under prefix (or is prefix itself).
bool IsUnder(const Oid& oid, const Oid& prefix);
// prefix followed by more components.
Oid Join(const Oid& prefix, std::initializer_list<std::uint32_t> more);
// The four octets of an IpAddress value as a host-order address (0 for a value of another size).
std::uint32_t AddressOf(const Value& value);

}  // namespace lp::mib
