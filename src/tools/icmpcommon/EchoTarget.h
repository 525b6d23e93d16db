#pragma once

#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"

namespace lp {

// Which family an echo run takes for a name that may have both.
enum class EchoFamily {
    Any,       // IPv4, and IPv6 when the name has no IPv4 address
    PreferV6,  // IPv6, and IPv4 when the name has no IPv6 address
    V4Only,
    V6Only,
};

struct EchoTargetLookup {
    LookupStatus status = LookupStatus::NotFound;
    IpAddress address;
};

// A target as typed: Target::From, and an IPv6 address also in brackets ([2001:db8::1]).
Target EchoTargetFrom(std::string text);

// The address an echo run sends to: the target's own address (NotFound when the family is ruled out), or
// the lookup of its name.
EchoTargetLookup LookupEchoTarget(const Target& target, EchoFamily family, const CancelToken& cancel);

}  // namespace lp
