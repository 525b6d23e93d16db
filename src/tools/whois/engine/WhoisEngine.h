#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "tools/common/StreamQuery.h"

namespace lp::whois {

inline constexpr std::uint16_t kPort = 43;

// Offered in the Whois Server box while its history is empty: the general registry first, then the
// European and Asia-Pacific regional registries, then the military and government servers.
const std::vector<std::string>& PublicServers();

// The text sent for what was typed in "Query:" (before its CR LF):
//  - a mail-style text (user "@" domain, possibly in angle or square brackets) sends user "@" domain,
//    without the brackets; a user part with a ":" ("mailto:user") keeps only what follows it;
//  - a URL sends its host alone: whois servers know domains, not pages;
//  - anything else is sent trimmed.
std::string QueryText(const std::string& queryField);

struct Options {
    Target server;
    std::string query;  // QueryText of the field
    std::uint16_t port = kPort;
    std::size_t maxBytes = kMaxReplyBytes;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

// Sends the query and CR LF, and reads the whole answer until the server closes.
StreamReply Lookup(const Options& options, const CancelToken& cancel);

// "Whois", the "Query:" and "Whois Server:" lines, an empty line, the result text and a line end.
std::string Report(const std::string& queryField, const std::string& server, const std::string& resultText);

}  // namespace lp::whois
