#pragma once

#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/Ipv4.h"
#include "mib/Netlink.h"

namespace lp::arpscan {

inline constexpr const char* kTitle = "ARP Scan";

// The longest an ARP request is waited for: the kernel gives up after three solicitations a second apart.
inline constexpr int kArpWaitMs = 3500;

// The hardware address that answers for an address on a local link: the kernel is made to resolve it (a
// datagram to the discard port starts the ARP request) and its neighbour table is read until the entry is
// complete or has failed. nullopt for an address that is not on a local link, no answer, or Stop.
std::optional<std::string> SendArp(Ipv4 address, const CancelToken& cancel);

// The route the system would take to the address, as the routing table holds it: destination, mask
// (prefix length), gateway, interface, type and protocol of the longest matching route the kernel chose.
std::optional<mib::Route> BestRoute(Ipv4 address);

struct Options {
    Ipv4 address = 0;
    bool bestInterface = false;
    bool bestRoute = false;
};

struct Result {
    std::string text;       // the ARP response, then the best interface and best route when asked
    bool answered = false;  // an ARP response came
};

Result Run(const Options& options, const CancelToken& cancel);

// The page title, an empty line and the result text.
std::string Report(const std::string& resultText);

}  // namespace lp::arpscan
