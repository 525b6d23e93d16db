#pragma once

#include <cstdint>
#include <string>

#include "dns/DnsResolver.h"

namespace lp::nslookup {

// Whether the resolver's last reply answers the question: no error and at least one answer record, or a
// whole zone transfer.
bool HoldsAnswer(const CDnsResolver& resolver);

// What the last query came to, in words for the status line and the command line: an answer, a name
// that does not exist, no data of the type, a refusal, a server failure, no answer within the time, a
// reply truncated over UDP and asked again over TCP, how a zone transfer ended.
std::string DescribeQuery(const CDnsResolver& resolver, std::uint16_t qtype);

// The same for a name server that could not be resolved, so nothing was asked.
std::string DescribeMissingServer(const std::string& server);

// The outcome of the system's host lookup.
std::string DescribeHostLookup(std::size_t addresses);

inline constexpr const char* kStopped = "Stopped";

}  // namespace lp::nslookup
