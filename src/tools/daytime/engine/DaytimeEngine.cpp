#include "tools/daytime/engine/DaytimeEngine.h"

#include <cerrno>
#include <chrono>

#include "core/FailureText.h"
#include "core/HostLookup.h"
#include "core/SafeText.h"
#include "core/Socket.h"

namespace lp::daytime {
namespace {

// A UDP port that is closed answers with ICMP port unreachable, which a connected socket reports.
Outcome ReceiveFailure(IoStatus status, const Socket& socket) {
    if (status == IoStatus::Cancelled) {
        return Outcome::Cancelled;
    }
    if (status == IoStatus::TimedOut) {
        return Outcome::TimedOut;
    }
    if (status == IoStatus::Error && socket.LastError() == ECONNREFUSED) {
        return Outcome::NotConnected;
    }
    return Outcome::NoReply;
}

// The reply as it arrives: one datagram over UDP; over TCP the pieces a server may write its line in,
// until the line end, the close or kMaxReplyBytes. Ok when anything arrived, however the wait then ended;
// an empty datagram is an answer too, one without words.
IoStatus ReceiveReply(Socket& socket, bool udp, Deadline deadline, std::string& reply,
                      const CancelToken& cancel) {
    char block[kMaxReplyBytes];
    do {
        std::size_t received = 0;
        const IoStatus status =
            socket.Receive(block, kMaxReplyBytes - reply.size(), received, cancel, deadline);
        if (status != IoStatus::Ok) {
            return reply.empty() ? status : IoStatus::Ok;
        }
        reply.append(block, received);
    } while (!udp && reply.size() < kMaxReplyBytes && reply.find('\n') == std::string::npos);
    return IoStatus::Ok;
}

Result Failed(IoStatus status, const Socket& socket, std::chrono::milliseconds waited) {
    Result result;
    result.outcome = ReceiveFailure(status, socket);
    result.failure = IoFailureText(status, socket, waited);
    return result;
}

}  // namespace

const std::vector<std::string>& PublicDaytimeServers() {
    static const std::vector<std::string> servers{
        "time.nist.gov",       "time-a-g.nist.gov",    "time-b-g.nist.gov",     "time-c-g.nist.gov",
        "time-d-g.nist.gov",   "time-a-wwv.nist.gov",  "time-b-wwv.nist.gov",   "time-c-wwv.nist.gov",
        "time-d-wwv.nist.gov", "time-a-b.nist.gov",    "time-b-b.nist.gov",     "time-c-b.nist.gov",
        "time-d-b.nist.gov",   "utcnist.colorado.edu", "utcnist2.colorado.edu",
    };
    return servers;
}

Result AskDaytime(const Options& options, const CancelToken& cancel) {
    Result result;
    const IpLookup lookup = LookupAddress(
        options.target.text.empty() ? Target::From("localhost") : options.target, options.family, cancel);
    if (lookup.status != LookupStatus::Ok) {
        result.outcome =
            lookup.status == LookupStatus::Cancelled ? Outcome::Cancelled : Outcome::NotConnected;
        result.failure = LookupFailureText(lookup.status);
        return result;
    }
    const bool udp = options.transport == Transport::Udp;
    const IpAddress::Family family = lookup.address.GetFamily();
    Socket socket = udp ? Socket::Udp(family) : Socket::Tcp(family);
    const IoStatus connected = socket.Connect(lookup.address, options.port, cancel);
    if (connected != IoStatus::Ok) {
        result = Failed(connected, socket, {});
        if (result.outcome != Outcome::Cancelled) {
            result.outcome = Outcome::NotConnected;
        }
        return result;
    }
    if (udp && socket.SendTo(std::string_view("\0", 1), lookup.address, options.port) != IoStatus::Ok) {
        return Failed(IoStatus::Error, socket, {});
    }
    const Deadline deadline =
        udp ? Deadline::In(std::chrono::milliseconds(options.udpTimeoutMs)) : Deadline::Never();
    std::string reply;
    const IoStatus status = ReceiveReply(socket, udp, deadline, reply, cancel);
    if (status != IoStatus::Ok) {
        return Failed(status, socket, std::chrono::milliseconds(options.udpTimeoutMs));
    }
    result.outcome = Outcome::Replied;
    result.text = SafeText(OneLine(reply));
    return result;
}

std::string StripLineEnd(std::string_view block) {
    if (!block.empty() && block.back() == '\n') {
        block.remove_suffix(1);
    }
    if (!block.empty() && block.back() == '\r') {
        block.remove_suffix(1);
    }
    return std::string(block);
}

std::string OneLine(std::string_view block) {
    const std::string text = StripLineEnd(block);
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the LF that follows gives the space
        }
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

std::string Report(const std::string& server, const std::string& resultText) {
    return "Daytime\r\nDaytime Server: " + server + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::daytime
