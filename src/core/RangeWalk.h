#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/AddressRange.h"
#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/OneRunPerProcess.h"

namespace lp {

// How far a sweep is through its range: done of total units (addresses, or probes of address and port).
// Called once with done 0 when the range is known, then as each unit is settled, in order.
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The walk that the range sweeps share. The two ends (addresses, or names to look up by family) become
// result.range, lower first; the outcome is Finished when both have an address and make a range a sweep
// takes, BadRange (result.rangeWarning says why) when they do not, Cancelled when a Stop came meanwhile (a
// Stop wins over a failed lookup), NotResolved otherwise. A name at the end is looked up in the start's
// family first, so that an IPv6 start and a name that has both make a range.
template <class Outcome, class Result>
Outcome ResolveRange(const Target& start, const Target& end, FamilyPreference family, Result& result,
                     const CancelToken& cancel) {
    const IpLookup first = LookupAddress(start, family, cancel);
    const FamilyPreference endFamily =
        family == FamilyPreference::Any && first.address.IsV6() ? FamilyPreference::PreferV6 : family;
    const IpLookup last = first.status == LookupStatus::Ok ? LookupAddress(end, endFamily, cancel) : first;
    if (cancel.IsCancelled() || last.status == LookupStatus::Cancelled) {
        return Outcome::Cancelled;
    }
    if (last.status != LookupStatus::Ok) {
        return Outcome::NotResolved;
    }
    if (const char* warning = RangeWarning(first.address, last.address)) {
        result.rangeWarning = warning;
        return Outcome::BadRange;
    }
    result.range = RangeBetween(first.address, last.address);
    return Outcome::Finished;
}

// The field warning for two ends given as addresses that make no range a sweep takes; null otherwise, and
// for a name, which only the run's lookup can check.
inline const char* RangeWarning(const Target& start, const Target& end) {
    return start.address && end.address ? RangeWarning(*start.address, *end.address) : nullptr;
}

// The opening every sweep of a range shares: only one run of the tool in the process (a second ends Busy),
// then the range resolved into result; sweep(result) runs the rest once both ends have an address.
template <class Tool, class Result, class Sweep>
Result SweepRange(const Target& start, const Target& end, FamilyPreference family, const CancelToken& cancel,
                  Sweep sweep) {
    using Outcome = decltype(Result::outcome);
    Result result;
    const OneRunPerProcess<Tool> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    result.outcome = ResolveRange<Outcome>(start, end, family, result, cancel);
    if (result.outcome == Outcome::Finished) {
        sweep(result);
    }
    return result;
}

}  // namespace lp
