#include "mib/MibTypes.h"

#include <algorithm>

namespace lp::mib {

bool IsUnder(const Oid& oid, const Oid& prefix) {
    return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

Oid Join(const Oid& prefix, std::initializer_list<std::uint32_t> more) {
    Oid oid = prefix;
    oid.insert(oid.end(), more);
    return oid;
}

std::uint32_t AddressOf(const Value& value) {
    if (value.octets.size() != 4) {
        return 0;
    }
    std::uint32_t address = 0;
    for (const char octet : value.octets) {
        address = (address << 8) | static_cast<std::uint8_t>(octet);
    }
    return address;
}

}  // namespace lp::mib
