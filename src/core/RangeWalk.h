#pragma once

#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/Ipv4.h"

namespace lp {

// The walk that the range sweeps share. The two ends (names or dotted addresses) are looked up into
// result.first and result.last, lower first; the outcome is Finished when both have an address, Cancelled
// when a Stop came meanwhile, NotResolved otherwise.
template <class Outcome, class Result>
Outcome ResolveRange(const std::string& start, const std::string& end, Result& result,
                     const CancelToken& cancel) {
    const RangeLookup range = LookupRange(start, end, cancel);
    switch (range.status) {
        case LookupStatus::Ok:
            result.first = range.first;
            result.last = range.last;
            return Outcome::Finished;
        case LookupStatus::Cancelled:
            return Outcome::Cancelled;
        case LookupStatus::NotFound:
            break;
    }
    return Outcome::NotResolved;
}

// visit(address) for each address from first to last in order, until it returns false. The end is
// checked before stepping, so a range ending at 255.255.255.255 never wraps to 0.0.0.0.
template <class Visit>
void WalkRange(Ipv4 first, Ipv4 last, Visit visit) {
    for (Ipv4 address = first; visit(address) && address != last; ++address) {
    }
}

}  // namespace lp
