#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "tools/throughput/engine/ThroughputStats.h"

namespace lp::throughput {

inline constexpr const char* kInvalidUrl = "URL is invalid. Only http: and ftp: are supported";

struct Url {
    std::string text;    // whole, with its scheme
    std::string scheme;  // "http", "https" or "ftp"
    std::string host;
    std::string object;  // the path and query, "/" at least
};

// The URL box's text as a URL to measure: a text without a scheme gets "http://" in front; only http, https
// and ftp with a server are taken. nullopt: kInvalidUrl.
std::optional<Url> CheckUrl(std::string_view typed);

struct Options {
    Url url;
    std::string user;
    std::string password;
    std::string caFile;  // certificates to trust for https instead of the system's; empty: the system's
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
};

// Times the download of the URL: for http(s) the document and then every object it refers to, for ftp the
// file in pieces of 4096 bytes. One run per process at a time: a second finds Busy.
Result Run(const Options& options, const Events& events, const CancelToken& cancel);

// "Total Connection Time: 2.005 seconds      Total Items: 3", preceded by the failure of a failed run.
std::string FinalStatus(const Result& result);

}  // namespace lp::throughput
