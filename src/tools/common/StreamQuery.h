#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/IpAddress.h"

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
};

struct StreamReply {
    bool connected = false;
    bool sent = false;
    bool cut = false;        // stopped reading at maxBytes
    bool cancelled = false;  // Stop during the exchange; text holds what had arrived
    std::string text;        // the bytes received, line ends as sent
};

// Connects, sends the request and reads until the server closes, a receive fails, Stop, or maxBytes.
StreamReply RunStreamQuery(const StreamQuery& query, const CancelToken& cancel);

// The reply as a result text: line feeds made CR LF, and a note, naming what was cut, when it was.
std::string StreamReplyText(const StreamReply& reply, std::string_view what = "answer");

}  // namespace lp
