#include "core/AddressRange.h"

#include <algorithm>
#include <charconv>

namespace lp {
namespace {

// The last 16 bits of an IPv6 address, the part a range steps through.
std::uint16_t Low16(const IpAddress::V6Bytes& bytes) {
    return static_cast<std::uint16_t>(bytes[14] << 8 | bytes[15]);
}

bool SameV6Prefix(const IpAddress& a, const IpAddress& b) {
    return std::equal(a.Bytes().begin(), a.Bytes().begin() + 14, b.Bytes().begin());
}

bool Lower(const IpAddress& a, const IpAddress& b) {
    return a.GetFamily() == IpAddress::Family::V4 ? a.V4() < b.V4() : Low16(a.Bytes()) < Low16(b.Bytes());
}

std::optional<unsigned> ParsePrefix(std::string_view text, unsigned most) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

IpAddress AddressRange::At(std::uint32_t index) const {
    if (first.GetFamily() == IpAddress::Family::V4) {
        return IpAddress::FromV4(first.V4() + index);
    }
    IpAddress::V6Bytes bytes = first.Bytes();
    const auto low = static_cast<std::uint16_t>(Low16(bytes) + index);
    bytes[14] = static_cast<std::uint8_t>(low >> 8);
    bytes[15] = static_cast<std::uint8_t>(low);
    return IpAddress::FromV6(bytes);
}

const char* RangeWarning(const IpAddress& a, const IpAddress& b) {
    if (a.GetFamily() != b.GetFamily()) {
        return kRangeMixedFamilies;
    }
    if (a.GetFamily() == IpAddress::Family::V6) {
        return SameV6Prefix(a, b) ? nullptr : kRangeV6Rule;
    }
    const std::uint64_t span = a.V4() < b.V4() ? b.V4() - a.V4() : a.V4() - b.V4();
    return span < kMaxRangeAddresses ? nullptr : kRangeTooLarge;
}

AddressRange RangeBetween(const IpAddress& a, const IpAddress& b) {
    const bool ordered = !Lower(b, a);
    const IpAddress& low = ordered ? a : b;
    const IpAddress& high = ordered ? b : a;
    const std::uint32_t span = low.GetFamily() == IpAddress::Family::V4
                                   ? high.V4() - low.V4()
                                   : static_cast<std::uint32_t>(Low16(high.Bytes()) - Low16(low.Bytes()));
    return {low, span + 1};
}

std::optional<std::pair<IpAddress, IpAddress>> ParseCidr(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = text.substr(0, slash);
    std::optional<IpAddress> address = IpAddress::Parse(host);
    if (!address) {
        address = IpAddress::ParseV6(host);
    }
    if (!address) {
        return std::nullopt;
    }
    const bool v4 = address->GetFamily() == IpAddress::Family::V4;
    const std::optional<unsigned> prefix = ParsePrefix(text.substr(slash + 1), v4 ? 32 : 128);
    if (!prefix) {
        return std::nullopt;
    }
    if (v4) {
        const Ipv4 mask = *prefix == 0 ? 0 : ~Ipv4{0} << (32 - *prefix);
        const Ipv4 base = address->V4() & mask;
        return std::pair{IpAddress::FromV4(base), IpAddress::FromV4(base | ~mask)};
    }
    IpAddress::V6Bytes low = address->Bytes();
    IpAddress::V6Bytes high = low;
    for (unsigned bit = *prefix; bit < 128; ++bit) {
        const auto flag = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        low[bit / 8] = static_cast<std::uint8_t>(low[bit / 8] & ~flag);
        high[bit / 8] = static_cast<std::uint8_t>(high[bit / 8] | flag);
    }
    return std::pair{IpAddress::FromV6(low), IpAddress::FromV6(high)};
}

}  // namespace lp
