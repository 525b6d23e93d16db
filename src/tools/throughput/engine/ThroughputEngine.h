#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "tools/throughput/engine/ThroughputStats.h"

namespace lp::throughput {

inline constexpr const char* kInvalidUrl = "URL is invalid. Only http: and ftp: are supported";

struct Url {
    std::string text;    // whole, with its scheme
    std::string scheme;  // "http", "https" or "ftp"
    std::string host;    // a name, or an address without brackets (a zone after '%': fe80::1%eth0)
    std::string object;  // the path and query, "/" at least
};

// The URL box's text as a URL to measure: a text without a scheme gets "http://" in front (an IPv6
// address alone, brackets then), only http, https and ftp with a server are taken. nullopt: kInvalidUrl.
std::optional<Url> CheckUrl(std::string_view typed);
// The field warning for the URL box's text, nullopt for a URL to measure: kInvalidUrl for what CheckUrl
// refuses, and for an address as the host (http://[2001:db8::1]/, a zone written %25eth0 as RFC 6874 has
// it) the checks of every address field: "Internet Address is Invalid." for a malformed one or an
// interface this computer lacks, and the warning of an address of a family that family excludes.
std::optional<std::string> UrlWarning(std::string_view typed,
                                      FamilyPreference family = FamilyPreference::Any);

// The URL as history keeps it: a password written into it ("http://ann:secret@host/") taken out, the
// user name kept ("http://ann@host/"). Any other text as it is.
std::string WithoutPassword(std::string_view typed);

struct Options {
    Url url;
    std::string user;
    std::string password;
    std::string caFile;  // certificates to trust for https instead of the system's; empty: the system's
    // Any: a name with addresses of both families is reached over IPv4 first, PreferV6 over IPv6 first, the
    // other family tried when every address of the first fails; V4Only and V6Only use one family alone.
    // The document's objects follow the same choice.
    FamilyPreference family = FamilyPreference::Any;
};

// One row: a measured transfer, or an item the server answered with another status than 200.
struct Row {
    std::uint64_t number = 0;  // 1-based
    std::string name;
    std::chrono::microseconds time{0};
    std::uint64_t bytes = 0;
    long errorStatus = 0;  // not 0: the row is "ERROR <status>"
};

struct Events {
    std::function<void(const std::string& status)> status;
    // After every row; statistics are those after the row (unchanged by an error row).
    std::function<void(const Row& row, const Statistics& statistics)> row;
};

enum class Outcome { Done, Cancelled, Failed, Busy };

struct Result {
    Outcome outcome = Outcome::Done;
    std::string failure;  // why a Failed run ended
    std::chrono::milliseconds elapsed{0};
    std::uint64_t rows = 0;
    // The status an http document itself was answered with when not 200 (its row is "ERROR <status>",
    // and there was nothing to measure); 0 otherwise.
    long documentRefused = 0;
    // A server sent something during the run: a run ended early was not waiting for a silent one.
    bool answered = false;
};

// Times the download of the URL: for http(s) the document and then every object it refers to, for ftp the
// file in pieces of 4096 bytes. One run per process at a time: a second finds Busy.
Result Run(const Options& options, const Events& events, const CancelToken& cancel);

// "Total Connection Time: 2.005 seconds      Total Items: 3", preceded by the failure of a failed run.
std::string FinalStatus(const Result& result);

}  // namespace lp::throughput
