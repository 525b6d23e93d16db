#pragma once

#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "dns/DnsResolver.h"

namespace lp::nslookup {

// What the fields hold before anything is stored.
inline constexpr int kDefaultSearchType = 0;
inline constexpr bool kDefaultVerbose = false;

struct Options {
    Target address;                       // a host name or an address, already reduced by ParseTarget
    int searchType = kDefaultSearchType;  // index into the search types
    Target server;                        // the name server of a DNS query: a host name or an address
    bool verbose = kDefaultVerbose;
    // The family of a name's addresses: the server's, and those the host lookup lists.
    FamilyPreference family = FamilyPreference::Any;
};

enum class Outcome {
    Done,         // text holds the answer
    NoAnswer,     // text holds a reply without an answer: a name that does not exist, an error, no data
    NotResolved,  // the system host lookup found nothing: no result text
    QueryFailed,  // no reply from the server, or the server cannot be resolved: "Unable to lookup domain"
                  // (or the part of a zone transfer that came, and why it ended)
    Cancelled,    // Stop; a DNS query still shows "Unable to lookup domain", a host lookup nothing
};

struct Result {
    Outcome outcome = Outcome::Done;
    std::string text;    // the page's result text
    std::string status;  // the outcome in words: the page's status line, the command line's error output
};

// One lookup: the system's host lookup for search type 0, otherwise one query of the type's QTYPE to the
// server through the resolver, which keeps the reply.
Result Lookup(const Options& options, CDnsResolver& resolver, const CancelToken& cancel);

// What the Name Server box offers when it has no history: the configured servers in order or, with none,
// five public root name servers.
std::vector<std::string> DefaultServers(const CDnsResolver& resolver);

}  // namespace lp::nslookup
