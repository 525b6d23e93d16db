#include "tools/throughput/engine/ThroughputEngine.h"

#include <curl/curl.h>

#include <vector>

#include "core/HostText.h"
#include "core/MessageFormat.h"
#include "core/Messages.h"
#include "core/OneRunPerProcess.h"
#include "core/SafeText.h"
#include "core/Text.h"
#include "tools/throughput/engine/CurlSession.h"
#include "tools/throughput/engine/ObjectScan.h"

namespace lp::throughput {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct ThroughputRun;

constexpr std::size_t kFtpPiece = 4096;
// The first document is kept for its object scan up to this size; the rest is only counted.
constexpr std::size_t kMaxScannedDocument = 4 * 1024 * 1024;
// An http item takes at least this long, as a transfer timed in whole milliseconds would.
constexpr microseconds kShortestItem{1000};

std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool IsMeasuredScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

// What a server calls its page: HTML, XHTML or other text, or nothing said.
bool IsText(const std::string& contentType) {
    const std::string type = Lowered(contentType);
    return type.empty() || type.starts_with("text/") || type.starts_with("application/xhtml");
}

// "name:" at the start, where a host with a port ("example.com:8080/") is not read as a scheme.
bool HasScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) {
            return false;
        }
    }
    std::size_t digits = colon + 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    const bool port = digits > colon + 1 && (digits == text.size() || text[digits] == '/');
    return !port;
}

class UrlHandle final {
public:
    UrlHandle() : m_url(curl_url()) {}
    ~UrlHandle() { curl_url_cleanup(m_url); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    bool Set(const std::string& text) {
        return m_url != nullptr && curl_url_set(m_url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    }
    std::string Get(CURLUPart part) const {
        char* text = nullptr;
        if (m_url == nullptr || curl_url_get(m_url, part, &text, 0) != CURLUE_OK) {
            return {};
        }
        std::string value(text);
        curl_free(text);
        return value;
    }

private:
    CURLU* m_url;
};

// libcurl's host as the address fields take it: an IPv6 address without its brackets, with its zone.
std::string BareHost(const std::string& host, const std::string& zone) {
    if (host.size() < 2 || host.front() != '[' || host.back() != ']') {
        return host;
    }
    return host.substr(1, host.size() - 2) + (zone.empty() ? "" : "%" + zone);
}

// The text between the brackets of a URL's host (RFC 3986 3.2.2), a zone's "%25" (RFC 6874) read as
// "%"; nullopt when the host is not in brackets.
std::optional<std::string> BracketedHost(std::string_view url) {
    const std::size_t slashes = url.find("//");
    std::string_view authority = slashes == std::string_view::npos ? url : url.substr(slashes + 2);
    authority = authority.substr(0, authority.find('/'));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    const std::size_t close = authority.find(']');
    if (authority.empty() || authority.front() != '[' || close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string host(authority.substr(1, close - 1));
    if (const std::size_t zone = host.find("%25"); zone != std::string::npos) {
        host.erase(zone + 1, 2);
    }
    return host;
}

std::optional<Url> Split(const std::string& text) {
    UrlHandle handle;
    if (!handle.Set(text)) {
        return std::nullopt;
    }
    Url url{handle.Get(CURLUPART_URL), Lowered(handle.Get(CURLUPART_SCHEME)),
            BareHost(handle.Get(CURLUPART_HOST), handle.Get(CURLUPART_ZONEID)), handle.Get(CURLUPART_PATH)};
    const std::string query = handle.Get(CURLUPART_QUERY);
    if (!query.empty()) {
        url.object += "?" + query;
    }
    if (!IsMeasuredScheme(url.scheme) || url.host.empty()) {
        return std::nullopt;
    }
    return url;
}

// The URL of a reference of the document, resolved against the document's URL as a browser does;
// nullopt for one that is not fetched (a mail, script or data reference).
std::optional<std::string> Resolve(const std::string& document, const std::string& reference) {
    UrlHandle handle;
    if (!handle.Set(document) || !handle.Set(reference)) {
        return std::nullopt;
    }
    if (!IsMeasuredScheme(Lowered(handle.Get(CURLUPART_SCHEME)))) {
        return std::nullopt;
    }
    return handle.Get(CURLUPART_URL);
}

class Measurement final {
public:
    Measurement(const Events& events, std::uint64_t& rows) : m_events(events), m_rows(rows) {}

    void Measured(const std::string& name, microseconds time, std::uint64_t bytes) {
        m_statistics.Add(time, bytes);
        Emit({++m_rows, name, time, bytes, 0});
    }
    void Refused(const std::string& name, long status) { Emit({++m_rows, name, microseconds(0), 0, status}); }

private:
    void Emit(const Row& row) {
        if (m_events.row) {
            m_events.row(row, m_statistics);
        }
    }

    const Events& m_events;
    std::uint64_t& m_rows;
    Statistics m_statistics;
};

Outcome Failed(const FetchResult& fetched, Result& result) {
    if (fetched.cancelled) {
        return Outcome::Cancelled;
    }
    result.failure = SafeText(fetched.failure, LineEnds::Escape);
    return Outcome::Failed;
}

Outcome RunHttp(const Options& options, CurlSession& session, Measurement& measure, Result& result,
                const CancelToken& cancel) {
    std::vector<std::string> items{options.url.object};
    for (std::size_t i = 0; i < items.size() && !cancel.IsCancelled(); ++i) {
        const std::optional<std::string> url =
            i == 0 ? options.url.text : Resolve(options.url.text, items[i]);
        if (!url) {
            continue;
        }
        std::string document;
        // Only a text document can refer to objects: a large file is counted, not kept.
        const CurlSession::BodySink keep = [&document, &session](std::string_view piece) {
            if (IsText(session.ContentType())) {
                if (document.empty()) {
                    document.reserve(std::min(session.ContentLength(), kMaxScannedDocument));
                }
                const std::size_t room = kMaxScannedDocument - std::min(document.size(), kMaxScannedDocument);
                document.append(piece.substr(0, room));
            }
        };
        const FetchResult fetched = session.Fetch(*url, i == 0 ? keep : CurlSession::BodySink());
        result.answered = result.answered || fetched.answered;
        // An object's server that refuses it (a 404, an FTP 550) gives its row; the document's is the run's.
        if (!fetched.done && !(fetched.refused && i > 0)) {
            return Failed(fetched, result);
        }
        const std::string name = SafeText(items[i], LineEnds::Escape);
        if (fetched.refused) {
            measure.Refused(name, fetched.status);
            result.documentRefused = i == 0 ? fetched.status : result.documentRefused;
            continue;
        }
        measure.Measured(name, std::max(fetched.bodyTime, kShortestItem), fetched.bytes);
        if (i == 0) {
            for (std::string& reference : FindEmbeddedObjects(document)) {
                items.push_back(std::move(reference));
            }
        }
    }
    return cancel.IsCancelled() ? Outcome::Cancelled : Outcome::Done;
}

Outcome RunFtp(const Options& options, CurlSession& session, Measurement& measure, Result& result) {
    session.OnStatus("Connecting to server");
    const std::string name = SafeText(options.url.object, LineEnds::Escape);
    std::optional<Clock::time_point> pieceStart;
    std::uint64_t pending = 0;
    const auto endPiece = [&](std::uint64_t bytes) {
        const Clock::time_point now = Clock::now();
        const Clock::time_point start = pieceStart.value_or(session.ResponseHeadEnd().value_or(now));
        measure.Measured(name, std::chrono::duration_cast<microseconds>(now - start), bytes);
        pieceStart = now;
    };
    const CurlSession::BodySink pieces = [&](std::string_view piece) {
        pending += piece.size();
        while (pending >= kFtpPiece) {
            endPiece(kFtpPiece);
            pending -= kFtpPiece;
        }
    };
    const FetchResult fetched = session.Fetch(options.url.text, pieces);
    result.answered = fetched.answered;
    if (pending > 0 && !fetched.cancelled) {
        endPiece(pending);
    }
    return fetched.done ? Outcome::Done : Failed(fetched, result);
}

}  // namespace

std::optional<Url> CheckUrl(std::string_view typed) {
    const std::string text = Trim(typed);
    if (text.empty()) {
        return std::nullopt;
    }
    // Before the scheme: "fe80::1" would read as the scheme "fe80".
    if (const auto address = IpAddress::ParseAny(text); address && address->IsV6() && text.front() != '[') {
        const std::size_t zone = text.find('%');
        return Split("http://[" + text.substr(0, zone) +
                     (zone == std::string::npos ? "" : "%25" + text.substr(zone + 1)) + "]/");
    }
    if (HasScheme(text)) {
        return Split(text);
    }
    return Split("http://" + text);
}

std::string WithoutPassword(std::string_view typed) {
    const std::size_t scheme = typed.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(typed);
    }
    // The user information is what stands before the last "@" of the authority (RFC 3986 3.2.1).
    const std::size_t start = scheme + 3;
    const std::string_view authority = typed.substr(start, typed.find_first_of("/?#", start) - start);
    const std::size_t at = authority.rfind('@');
    const std::size_t colon = authority.find(':');
    if (at == std::string_view::npos || colon == std::string_view::npos || colon > at) {
        return std::string(typed);
    }
    const std::string_view user = authority.substr(0, colon);
    return std::string(typed.substr(0, start)) + (user.empty() ? "" : std::string(user) + "@") +
           std::string(typed.substr(start + at + 1));
}

std::optional<std::string> UrlWarning(std::string_view typed, FamilyPreference family) {
    const std::optional<Url> url = CheckUrl(typed);
    if (!url) {
        const auto literal = BracketedHost(Trim(typed));
        return literal && !IpAddress::ParseAny(*literal) ? msg::kAddressInvalid : kInvalidUrl;
    }
    std::optional<std::string> warning = CheckHostText(url->host, {true, family});
    // A name libcurl took but the host check refuses keeps the URL's own warning.
    if (warning && *warning == msg::kAddressInvalid && url->host.find(':') == std::string::npos) {
        warning = kInvalidUrl;
    }
    return warning;
}

Result Run(const Options& options, const Events& events, const CancelToken& cancel) {
    Result result;
    const OneRunPerProcess<ThroughputRun> run;
    if (!run.Owned()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    const Clock::time_point start = Clock::now();
    CurlSession session({options.user, options.password, options.url.text, options.caFile, options.family},
                        events.status, cancel);
    Measurement measure(events, result.rows);
    result.outcome = options.url.scheme == "ftp" ? RunFtp(options, session, measure, result)
                                                 : RunHttp(options, session, measure, result, cancel);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return result;
}

std::string FinalStatus(const Result& result) {
    const auto ms = static_cast<std::int64_t>(result.elapsed.count());
    std::string status = FormatMessage("Total Connection Time: %1!d!.%2!s! seconds      Total Items: %3!d!",
                                       {ms / 1000, Printf("%03lld", static_cast<long long>(ms % 1000)),
                                        static_cast<std::int64_t>(result.rows)});
    if (result.outcome == Outcome::Failed) {
        status = result.failure + "   " + status;
    }
    return status;
}

}  // namespace lp::throughput
