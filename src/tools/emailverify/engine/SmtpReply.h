#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ReplyBound.h"

namespace lp::emailverify {

// One reply (RFC 5321 4.2): its lines as received, each with its line end.
struct SmtpReply {
    std::vector<std::string> lines;
    // Every line starts with "1", "2" or "3" (RFC 5321 4.2.1: positive completion, intermediate or
    // preliminary); false for a line that starts otherwise.
    bool Succeeded() const;
};

enum class ScanStatus {
    Complete,  // a whole reply: `used` bytes of the input hold it
    NeedMore,  // the input ends inside the reply
    Cut,       // the reply reached a bound of its limits (lines, bytes, a line's bytes) before it ended
};

struct ReplyScan {
    ScanStatus status = ScanStatus::NeedMore;
    std::size_t used = 0;
    SmtpReply reply;                // the reply when Complete; the whole lines read so far otherwise
    ReplyCut cut = ReplyCut::None;  // Cut: the bound reached
};

// Reads one reply from the front of what has been received. A line ends with LF (CR LF, or LF alone from a
// lax server); a line "ddd-..." announces another line of the same reply, any other line ends it. Bytes
// after the reply are left for the next one. The limits' time is not looked at here.
ReplyScan ScanReply(std::string_view received, const ReplyLimits& limits = kReplyLimits);

}  // namespace lp::emailverify
