#include "tools/icmpcommon/EchoTarget.h"

#include <string_view>
#include <utility>

namespace lp {

Target EchoTargetFrom(std::string text) {
    Target target = Target::From(std::move(text));
    if (!target.address) {
        std::string_view inner = target.text;
        if (inner.size() > 2 && inner.front() == '[' && inner.back() == ']') {
            inner = inner.substr(1, inner.size() - 2);
        }
        target.address = IpAddress::ParseV6(inner);
    }
    return target;
}

EchoTargetLookup LookupEchoTarget(const Target& target, EchoFamily family, const CancelToken& cancel) {
    if (target.address) {
        const bool v6 = target.address->GetFamily() == IpAddress::Family::V6;
        const bool ruledOut = (v6 && family == EchoFamily::V4Only) || (!v6 && family == EchoFamily::V6Only);
        return ruledOut ? EchoTargetLookup{} : EchoTargetLookup{LookupStatus::Ok, *target.address};
    }
    if (family == EchoFamily::V6Only) {
        return {};
    }
    const AddressLookup found = LookupIPv4(target, cancel);
    return {found.status, IpAddress::FromV4(found.address)};
}

}  // namespace lp
