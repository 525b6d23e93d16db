#pragma once

#include <algorithm>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "core/OneRunPerProcess.h"

namespace lp {

// The walk that the range sweeps share. The two ends (addresses, or names to look up) go into
// result.first and result.last, lower first; the outcome is Finished when both have an address, Cancelled
// when a Stop came meanwhile (a Stop wins over a failed lookup), NotResolved otherwise.
template <class Outcome, class Result>
Outcome ResolveRange(const Target& start, const Target& end, Result& result, const CancelToken& cancel) {
    const AddressLookup first = LookupIPv4(start, cancel);
    const AddressLookup last = first.status == LookupStatus::Ok ? LookupIPv4(end, cancel) : first;
    if (cancel.IsCancelled() || last.status == LookupStatus::Cancelled) {
        return Outcome::Cancelled;
    }
    if (last.status != LookupStatus::Ok) {
        return Outcome::NotResolved;
    }
    result.first = std::min(first.address, last.address);
    result.last = std::max(first.address, last.address);
    return Outcome::Finished;
}

// The opening every sweep of a range shares: only one run of the tool in the process (a second ends Busy),
// then the range resolved into result; sweep(result) runs the rest once both ends have an address.
template <class Tool, class Result, class Sweep>
Result SweepRange(const Target& start, const Target& end, const CancelToken& cancel, Sweep sweep) {
    using Outcome = decltype(Result::outcome);
    Result result;
    const OneRunPerProcess<Tool> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    result.outcome = ResolveRange<Outcome>(start, end, result, cancel);
    if (result.outcome == Outcome::Finished) {
        sweep(result);
    }
    return result;
}

// visit(address) for each address from first to last in order, until it returns false. The end is
// checked before stepping, so a range ending at 255.255.255.255 never wraps to 0.0.0.0.
template <class Visit>
void WalkRange(Ipv4 first, Ipv4 last, Visit visit) {
    for (Ipv4 address = first; visit(address) && address != last; ++address) {
    }
}

}  // namespace lp
