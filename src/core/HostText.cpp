#include "core/HostText.h"

#include "core/IpAddress.h"
#include "core/Messages.h"

namespace lp {
namespace {

constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool IsNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0x7F && c != ':';
}

// A name of labels 1 to 63 characters long, with one dot allowed at the end for the root.
bool IsWellFormedName(std::string_view name) {
    if (name.size() > kMaxNameLength + 1 || (name.size() == kMaxNameLength + 1 && name.back() != '.')) {
        return false;
    }
    if (name.back() == '.') {
        name.remove_suffix(1);
    }
    std::size_t label = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (label == 0 || label > kMaxLabelLength) {
                return false;
            }
            label = 0;
        } else if (!IsNameByte(name[i])) {
            return false;
        } else {
            ++label;
        }
    }
    return true;
}

std::optional<std::string> CheckAddress(const IpAddress& address, HostTextRules rules) {
    if (address.IsV6() && !rules.acceptsV6) {
        return msg::kIpv6NotSupported;
    }
    if (!FamilyAllowed(rules.family, address.GetFamily())) {
        return address.IsV6() ? msg::kIpv6ButV4Only : msg::kIpv4ButV6Only;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckHostText(std::string_view host, HostTextRules rules) {
    if (host.empty()) {
        return msg::kTargetRequired;
    }
    if (const auto address = IpAddress::ParseAny(host)) {
        return CheckAddress(*address, rules);
    }
    if (!IsWellFormedName(host)) {
        return msg::kAddressInvalid;
    }
    return std::nullopt;
}

}  // namespace lp
