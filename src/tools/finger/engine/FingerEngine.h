#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "tools/common/StreamQuery.h"

namespace lp::finger {

inline constexpr std::uint16_t kPort = 79;
// Placed in an empty User@Domain box as an example of the form (a public finger service).
inline constexpr const char* kExampleQuery = "oslo@graph.no";
inline constexpr const char* kFieldRequired = "Field is required";

// What is typed in "User@Domain:", split for the run.
struct Query {
    Target host;       // an empty text means "localhost"
    std::string user;  // empty asks the server for its list of users
};

// user "@" host (brackets dropped) gives both parts; a text without "@" is a host alone; a URL gives its
// host. nullopt when nothing is left to ask (an empty field, or "@" alone).
std::optional<Query> SplitQuery(const std::string& field);
// The host connected to: the query's host, or "localhost".
std::string ConnectHost(const Query& query);

struct Options {
    Query query;
    std::uint16_t port = kPort;
    std::size_t maxBytes = kMaxReplyBytes;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

// RFC 1288 2.3: the user name (or nothing) and CR LF; the server answers and closes.
StreamReply Finger(const Options& options, const CancelToken& cancel);

// "Finger", the "User@Domain:" line, an empty line, the result text and a line end.
std::string Report(const std::string& field, const std::string& resultText);

}  // namespace lp::finger
