#include "tools/time/engine/TimeClient.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <span>

#include "core/FailureText.h"
#include "core/HostLookup.h"
#include "core/Socket.h"

namespace lp::time {
namespace {

Outcome FromStatus(IoStatus status, const Socket& socket, Result& result) {
    if (status == IoStatus::Error) {
        result.error = socket.LastError();
    }
    switch (status) {
        case IoStatus::Cancelled:
            return Outcome::Cancelled;
        case IoStatus::TimedOut:
            return Outcome::TimedOut;
        default:
            return Outcome::Failed;
    }
}

std::span<const std::uint8_t> AsBytes(const char* data, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(data), size};
}

std::optional<ServerTime> ParseDatagram(Protocol protocol, const char* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = AsBytes(data, size);
    return protocol == Protocol::Sntp ? ParseSntpReply(bytes) : ParseTimeReply(bytes);
}

bool Kissed(const Result& result) {
    return result.refusal && !result.refusal->kissCode.empty();
}

// Waits for a usable datagram until `until`; replies that are no answer are passed over.
Outcome AwaitDatagram(Socket& socket, Protocol protocol, Deadline until, const CancelToken& cancel,
                      Result& result) {
    std::array<char, 512> buffer{};
    for (;;) {
        std::size_t received = 0;
        const IoStatus status = socket.Receive(buffer.data(), buffer.size(), received, cancel, until);
        if (status != IoStatus::Ok) {
            return FromStatus(status, socket, result);
        }
        if (auto time = ParseDatagram(protocol, buffer.data(), received)) {
            result.time = *time;
            return Outcome::Ok;
        }
        if (protocol == Protocol::Sntp) {
            if (auto refusal = SntpRefusalOf(AsBytes(buffer.data(), received))) {
                result.refusal = std::move(refusal);
            }
        }
    }
}

// RFC 868 over UDP: an empty datagram asks; SNTP: the 48-octet request. Sent again at most once per
// resend interval until an answer, the time-out, a refusal or Stop.
Outcome AskOverUdp(Socket& socket, const IpAddress& address, std::uint16_t port, const Options& options,
                   Deadline deadline, const CancelToken& cancel, Result& result) {
    const std::string request = options.protocol == Protocol::Sntp ? SntpRequest() : std::string();
    for (;;) {
        // SendTo rather than SendAll: the RFC 868 request is an empty datagram.
        const IoStatus sent = socket.SendTo(request, address, port);
        if (sent != IoStatus::Ok) {
            result.error = socket.LastError();
            return Outcome::Failed;
        }
        ++result.requestsSent;
        const Deadline resend = Deadline::In(std::chrono::milliseconds(options.resendMs));
        const bool last = !resend.Before(deadline);
        Outcome outcome = AwaitDatagram(socket, options.protocol, last ? deadline : resend, cancel, result);
        if (outcome == Outcome::TimedOut && !last && Kissed(result)) {
            // RFC 4330 8: a kiss tells the client to stop sending to this server; a time may still come.
            outcome = AwaitDatagram(socket, options.protocol, deadline, cancel, result);
        }
        if (outcome != Outcome::TimedOut || last || Kissed(result)) {
            return outcome;
        }
    }
}

// RFC 868 over TCP: the server sends 4 octets on connection and closes; they may come in pieces.
Outcome ReadOverTcp(Socket& socket, Deadline deadline, const CancelToken& cancel, Result& result) {
    std::array<char, 4> seconds{};
    std::size_t got = 0;
    while (got < seconds.size()) {
        std::size_t received = 0;
        const IoStatus status =
            socket.Receive(seconds.data() + got, seconds.size() - got, received, cancel, deadline);
        if (status != IoStatus::Ok) {
            return FromStatus(status, socket, result);
        }
        got += received;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(seconds.data()), got);
    result.time = ParseTimeReply(bytes).value_or(ServerTime{});
    return Outcome::Ok;
}

}  // namespace

std::uint16_t DefaultPort(Protocol protocol) {
    return protocol == Protocol::Sntp ? 123 : 37;
}

Result GetTime(const Options& options, const CancelToken& cancel) {
    Result result;
    const IpLookup lookup = LookupAddress(options.target, options.family, cancel);
    if (lookup.status != LookupStatus::Ok) {
        result.outcome = lookup.status == LookupStatus::Cancelled ? Outcome::Cancelled : Outcome::NoHost;
        return result;
    }
    const std::uint16_t port = options.port != 0 ? options.port : DefaultPort(options.protocol);
    const bool tcp = options.protocol == Protocol::TcpTime;
    const IpAddress::Family family = lookup.address.GetFamily();
    Socket socket = tcp ? Socket::Tcp(family) : Socket::Udp(family);
    // One time-out for the whole exchange, connect included.
    const Deadline deadline = Deadline::In(std::chrono::milliseconds(options.timeoutMs));
    const IoStatus connected = socket.Connect(lookup.address, port, cancel, deadline);
    if (connected != IoStatus::Ok) {
        result.outcome = FromStatus(connected, socket, result);
        return result;
    }
    result.outcome = tcp ? ReadOverTcp(socket, deadline, cancel, result)
                         : AskOverUdp(socket, lookup.address, port, options, deadline, cancel, result);
    return result;
}

std::string FailureText(const Result& result, const Options& options) {
    if (result.refusal) {
        if (!result.refusal->kissCode.empty()) {
            return "The server sent Kiss-o'-Death " + result.refusal->kissCode;
        }
        return "The server's clock is not synchronised";
    }
    switch (result.outcome) {
        case Outcome::NoHost:
            return kNameNotFound;
        case Outcome::TimedOut:
            return NoAnswerAfter(std::chrono::milliseconds(options.timeoutMs));
        case Outcome::Failed:
            return result.error != 0 ? ErrorText(result.error) : "The answer was cut short";
        default:
            return {};
    }
}

}  // namespace lp::time
