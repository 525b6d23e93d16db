#include "tools/namescan/engine/NameScanEngine.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "core/ExclusiveRun.h"
#include "core/HostLookup.h"

namespace lp::namescan {
namespace {

// One Name Scan at a time in the whole process.
std::atomic<bool> g_active{false};

Outcome ResolveRange(const Options& options, Result& result, const CancelToken& cancel) {
    const RangeLookup range = LookupRange(options.start, options.end, cancel);
    if (range.status != LookupStatus::Ok) {
        return range.status == LookupStatus::Cancelled ? Outcome::Cancelled : Outcome::NotResolved;
    }
    result.first = range.first;
    result.last = range.last;
    return Outcome::Finished;
}

}  // namespace

Result Scan(const Options& options, const RowSink& sink, const CancelToken& cancel) {
    Result result;
    const ExclusiveRun run(g_active);
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    result.outcome = ResolveRange(options, result, cancel);
    if (result.outcome != Outcome::Finished) {
        return result;
    }
    Row row;
    for (Ipv4 address = result.first; !cancel.IsCancelled(); ++address) {
        NameLookup found = LookupHostName(address, cancel);
        if (found.status == LookupStatus::Cancelled) {
            break;
        }
        row.number += 1;
        row.address = address;
        row.name = found.status == LookupStatus::Ok ? std::move(found.name) : std::string(kUnknown);
        sink(row);
        // The end is checked before stepping, so a range ending at 255.255.255.255 never wraps to 0.0.0.0.
        if (address == result.last) {
            break;
        }
        std::this_thread::yield();
    }
    result.outcome = cancel.IsCancelled() ? Outcome::Cancelled : Outcome::Finished;
    return result;
}

}  // namespace lp::namescan
