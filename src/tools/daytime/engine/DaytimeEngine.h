#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"

namespace lp::daytime {

inline constexpr std::uint16_t kPort = 13;
// The most of a reply that is read: a date is one short line.
inline constexpr std::size_t kMaxReplyBytes = 512;
// A datagram may be lost and the service sends nothing else: give up rather than wait for ever.
inline constexpr int kUdpTimeoutMs = 5000;
inline constexpr const char* kNoReply = "No reply from: %1!s!";

// The values of the "SocketType" setting.
enum class Transport : std::int32_t { Tcp = 1, Udp = 2 };
inline constexpr Transport kDefaultTransport = Transport::Tcp;

// Public daytime servers offered in an empty "Daytime Server:" box, only as a first choice.
const std::vector<std::string>& PublicDaytimeServers();

struct Options {
    Target target;  // an empty text means "localhost"
    Transport transport = kDefaultTransport;
    std::uint16_t port = kPort;
    int udpTimeoutMs = kUdpTimeoutMs;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

enum class Outcome {
    Replied,
    NotConnected,  // unresolvable, refused (also a UDP port that is refused)
    NoReply,       // closed without data, or a failed receive
    TimedOut,      // UDP: nothing within udpTimeoutMs
    Cancelled,     // Stop, whatever the run was waiting for
};

struct Result {
    Outcome outcome = Outcome::NotConnected;
    std::string text;     // OneLine of the reply, safe to show (SafeText)
    std::string failure;  // why there is no text (core/FailureText.h); empty after a Stop
};

// RFC 867: over TCP the server sends its text on connection; over UDP a datagram of one zero octet asks.
// Over TCP the reply is read until its line end, the close, kMaxReplyBytes or Stop (what had arrived by
// then is the reply); over UDP it is the first datagram.
Result AskDaytime(const Options& options, const CancelToken& cancel);

// The block without its line end: a final LF is removed, then a CR that ends what is left.
std::string StripLineEnd(std::string_view block);
// The reply as the one line the page shows: StripLineEnd, then every line break still inside (CR LF, LF
// or CR) becomes one space, so that a server that sends several lines cannot spill out of the field.
std::string OneLine(std::string_view block);

// "Daytime", the "Daytime Server:" line, an empty line, the result text and a line end.
std::string Report(const std::string& server, const std::string& resultText);

}  // namespace lp::daytime
