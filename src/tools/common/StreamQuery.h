#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/SafeText.h"

namespace lp {

// A reply is a page or two of text; a server that never stops sending must not exhaust memory.
inline constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;

// One exchange with a text service that answers a single request and closes (whois, finger, and quote of
// the day, whose request is empty).
struct StreamQuery {
    Target target;
    std::uint16_t port = 0;
    std::string request;  // sent as it is
    std::size_t maxBytes = kMaxReplyBytes;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

// Received bytes made result text as they come: an LF alone becomes CR LF (a CR LF pair split between two
// pieces stays one line end), then SafeTextStream, which shows a CR alone as "\x0d": raw, it would let a
// server overwrite a line on a terminal. Taken piece by piece, the work is done while the bytes arrive, and
// a Stop after megabytes finds almost nothing left to do.
class ShownTextStream final {
public:
    std::string Push(std::string_view bytes);
    std::string Finish();

private:
    bool m_afterCr = false;
    SafeTextStream m_safe;
};

struct StreamReply {
    bool connected = false;
    bool sent = false;
    bool cut = false;        // stopped reading at maxBytes
    bool cancelled = false;  // Stop during the exchange; text holds what had arrived
    std::string text;        // the bytes received, line ends as sent
    std::string shown;       // text through ShownTextStream
    std::string failure;     // why the connect or the request failed (core/FailureText.h)
};

// Connects, sends the request and reads until the server closes, a receive fails, Stop, or maxBytes.
StreamReply RunStreamQuery(const StreamQuery& query, const CancelToken& cancel);

// The reply as a result text: shown, and a note, naming what was cut, when it was.
std::string StreamReplyText(const StreamReply& reply, std::string_view what = "answer");

}  // namespace lp
