#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lp::emailverify {

// Guards against a server that floods: a reply line, and a whole reply, may not grow past these. RFC 5321
// 4.5.3.1.5 allows reply lines of 512 octets; servers are known to send more, so the guard is wider.
inline constexpr std::size_t kMaxReplyLine = 4096;
inline constexpr std::size_t kMaxReplyBytes = 65536;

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
    TooLong,   // a line or the reply passes the guards before it ends
};

struct ReplyScan {
    ScanStatus status = ScanStatus::NeedMore;
    std::size_t used = 0;
    SmtpReply reply;  // the reply when Complete; the whole lines read so far otherwise
};

// Reads one reply from the front of what has been received. A line ends with LF (CR LF, or LF alone from a
// lax server); a line "ddd-..." announces another line of the same reply, any other line ends it. Bytes
// after the reply are left for the next one.
ReplyScan ScanReply(std::string_view received);

}  // namespace lp::emailverify
