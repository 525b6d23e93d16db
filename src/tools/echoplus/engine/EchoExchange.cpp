#include "tools/echoplus/engine/EchoExchange.h"

#include <poll.h>

#include <chrono>

#include "core/SafeText.h"
#include "core/Text.h"
#include "tools/echoplus/engine/ReceivedFormat.h"
#include "tools/echoplus/engine/TypingEncoder.h"

namespace lp::echoplus {
namespace {

ExchangeEnd EndOf(ChannelStatus status) {
    switch (status) {
        case ChannelStatus::Closed:
            return ExchangeEnd::ClosedByServer;
        case ChannelStatus::Refused:
            return ExchangeEnd::Refused;
        default:
            return ExchangeEnd::Error;
    }
}

// Sends the text and Enter as the line mode would, waiting for room in the socket as needed.
ChannelStatus SendLine(EchoChannel& channel, const ExchangeOptions& options, const CancelToken& cancel,
                       Deadline deadline) {
    TypingEncoder encoder(SendMode::OnEnter, options.crlf);
    std::vector<std::string> writes;
    for (const char c : options.text) {
        for (std::string& write : encoder.Type(std::string_view(&c, 1))) {
            writes.push_back(std::move(write));
        }
    }
    for (std::string& write : encoder.Type(std::string_view(&TypingEncoder::kEnter, 1))) {
        writes.push_back(std::move(write));
    }
    for (std::string& write : writes) {
        const ChannelStatus status = channel.Send(std::move(write));
        if (status != ChannelStatus::Ok) {
            return status;
        }
    }
    while (channel.HasQueued()) {
        if (WaitFor(channel.Fd(), POLLOUT, cancel, deadline) != IoStatus::Ok) {
            return ChannelStatus::Ok;  // what could not go out in time is left unsent
        }
        const ChannelStatus status = channel.Flush();
        if (status != ChannelStatus::Ok) {
            return status;
        }
    }
    return ChannelStatus::Ok;
}

}  // namespace

ExchangeResult Exchange(const ExchangeOptions& options, const CancelToken& cancel) {
    ExchangeResult result;
    Connection connection = Connect(options.target, cancel);
    if (connection.outcome != ConnectOutcome::Connected) {
        result.end =
            connection.outcome == ConnectOutcome::Cancelled ? ExchangeEnd::Cancelled : ExchangeEnd::Error;
        return result;
    }
    result.connected = true;
    result.sentText = ToCrLfLines(options.text + "\n");
    EchoChannel channel(std::move(connection.socket), options.target.udp);
    const Deadline deadline = Deadline::In(std::chrono::milliseconds(options.mostMs));
    BoundedText received(kMaxReceivedBytes);
    ChannelStatus status = SendLine(channel, options, cancel, deadline);
    const auto sent = std::chrono::steady_clock::now();
    while (status == ChannelStatus::Ok) {
        const Deadline quiet = Deadline::In(std::chrono::milliseconds(options.quietMs));
        const IoStatus waited = WaitFor(channel.Fd(), POLLIN, cancel, quiet.Sooner(deadline));
        if (waited != IoStatus::Ok) {
            result.end = waited == IoStatus::Cancelled  ? ExchangeEnd::Cancelled
                         : waited == IoStatus::TimedOut ? ExchangeEnd::Quiet
                                                        : ExchangeEnd::Error;
            break;
        }
        std::string data;
        status = channel.Read(data);
        if (options.onRead && !data.empty()) {
            options.onRead(data, std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - sent));
        }
        received.Append(FormatRead(data, options.hex));
    }
    if (status != ChannelStatus::Ok) {
        result.end = EndOf(status);
    }
    result.receivedText = SafeText(ToCrLf(received.Text()));
    return result;
}

}  // namespace lp::echoplus
