#include "tools/namescan/engine/NameScanEngine.h"

#include <thread>
#include <utility>

#include "core/HostLookup.h"
#include "core/OneRunPerProcess.h"
#include "core/RangeWalk.h"

namespace lp::namescan {

struct NameScanRun;

Result Scan(const Options& options, const RowSink& sink, const CancelToken& cancel) {
    Result result;
    const OneRunPerProcess<NameScanRun> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    result.outcome = ResolveRange<Outcome>(options.start, options.end, result, cancel);
    if (result.outcome != Outcome::Finished) {
        return result;
    }
    Row row;
    WalkRange(result.first, result.last, [&](Ipv4 address) {
        if (cancel.IsCancelled()) {
            return false;
        }
        NameLookup found = LookupHostName(address, cancel);
        if (found.status == LookupStatus::Cancelled) {
            return false;
        }
        row.number += 1;
        row.address = address;
        row.name = found.status == LookupStatus::Ok ? std::move(found.name) : std::string(kUnknown);
        sink(row);
        std::this_thread::yield();
        return true;
    });
    result.outcome = cancel.IsCancelled() ? Outcome::Cancelled : Outcome::Finished;
    return result;
}

}  // namespace lp::namescan
