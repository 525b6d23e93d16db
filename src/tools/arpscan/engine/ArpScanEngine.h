#pragma once

#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "mib/Netlink.h"

namespace lp::arpscan {

inline constexpr const char* kTitle = "ARP Scan";

// The least and the most an ARP request is waited for. Within them the wait is what the interface's
// neighbour parameters give the kernel to settle an entry (8.5 s with the defaults, for an entry gone
// stale); an unknown address fails after three solicitations a second apart.
inline constexpr int kArpWaitMs = 3500;
inline constexpr int kArpWaitLimitMs = 30000;

// The hardware address that answers for an address on a local link: the kernel is made to resolve it (a
// datagram to the discard port starts the ARP request, or asks a stale entry again) and its neighbour
// table is read until the entry is confirmed or has failed. An entry the kernel only remembers (stale) is
// no answer. nullopt for an address that is not on a local link, no answer, or Stop.
std::optional<std::string> SendArp(Ipv4 address, const CancelToken& cancel);

// The same for IPv6 by neighbour discovery: a datagram makes the kernel solicit the address, and its
// neighbour table tells the answer.
std::optional<std::string> SolicitNeighbour(const IpAddress& address, const CancelToken& cancel);

// The route the system would take to the address, as the routing table holds it: destination, mask
// (prefix length), gateway, interface, type and protocol of the longest matching route the kernel chose.
std::optional<mib::Route> BestRoute(Ipv4 address);
std::optional<mib::Route6> BestRoute6(const IpAddress& address);

// The heading of an answer to neighbour discovery, where IPv4 has "***** ARP Response *****".
inline constexpr const char* kNeighbourHeading = "***** Neighbor Discovery Response *****";

struct Options {
    IpAddress address;  // IPv4, or IPv6 asked by neighbour discovery
    bool bestInterface = false;
    bool bestRoute = false;
};

struct Result {
    std::string text;       // the ARP response, then the best interface and best route when asked
    bool answered = false;  // an ARP response came
};

Result Run(const Options& options, const CancelToken& cancel);

// The address to ask for, as the address field takes it: dotted IPv4, or an IPv6 address (in brackets or
// not, a link-local one with its zone: fe80::1%eth0); nullopt for anything else.
std::optional<IpAddress> ParseQueryAddress(std::string_view text);

// The page title, an empty line and the result text.
std::string Report(const std::string& resultText);

}  // namespace lp::arpscan
