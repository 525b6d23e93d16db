#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "tools/echoplus/engine/EchoChannel.h"

namespace lp::echoplus {

struct ExchangeOptions {
    Target target;
    std::string text;  // sent as if typed, followed by Enter, in the line mode
    bool crlf = false;
    bool hex = false;
    int quietMs = 500;  // the reply is over when nothing more comes for this long
    int mostMs = 5000;  // and the wait never lasts longer than this
    // Each read as it comes: its octets, and the time since the line was sent.
    std::function<void(std::string_view data, std::chrono::milliseconds after)> onRead;
};

enum class ExchangeEnd { Quiet, Cancelled, ClosedByServer, Refused, Error };

struct ExchangeResult {
    bool connected = false;
    ExchangeEnd end = ExchangeEnd::Quiet;
    std::string sentText;      // as "Send:" shows it, CR LF line ends
    std::string receivedText;  // as "Recieved:" shows it, CR LF line ends
};

// One line sent and what comes back within a short wait: the command line's form of a session.
ExchangeResult Exchange(const ExchangeOptions& options, const CancelToken& cancel);

}  // namespace lp::echoplus
