#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/HostLookup.h"

namespace lp::throughput {

struct Login {
    std::string user;
    std::string password;
    // Only URLs of this scheme, host and port are given the login: a document must not hand the user's
    // password to a server it merely refers to.
    std::string origin;
    // Certificates to trust for https instead of the system's (curl's --cacert); empty: the system's.
    std::string caFile;
    FamilyPreference family = FamilyPreference::Any;  // see Options::family
};

// What one transfer came to.
struct FetchResult {
    bool done = false;  // the transfer ran to its end (whatever the status)
    bool cancelled = false;
    // The server answered the request with a refusal: an HTTP status other than 200, or an FTP error
    // reply (4xx, 5xx) that ended the transfer; status then holds it.
    bool refused = false;
    // Something came from the server during the transfer (a reply line, a head line or data).
    bool answered = false;
    long status = 0;      // this transfer's own: its final HTTP status, or the server's last FTP reply
    std::string failure;  // why a transfer that did not run to its end failed
    std::chrono::microseconds bodyTime{0};  // from the end of the response head to the last byte
    std::uint64_t bytes = 0;
};

// One libcurl handle for a run, so the transfers to one server share their connection as a browser's do.
// Every wait also watches the run's cancel handle: a Stop ends a resolve, connect or read at once.
class CurlSession final {
public:
    // status receives the progress points of the transfers ("Resolving: host", "Connected...", ...).
    using StatusSink = std::function<void(const std::string&)>;
    using BodySink = std::function<void(std::string_view piece)>;

    CurlSession(Login login, StatusSink status, const CancelToken& cancel);
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    bool IsOpen() const;
    // A GET of an http(s) URL or a binary download of an ftp URL (active mode); body gets the data.
    FetchResult Fetch(const std::string& url, const BodySink& body);

    // The Content-Type of the current transfer's response, once its head is in; empty when it has none.
    std::string ContentType() const;
    // The length the response's head announces; 0 when it announces none.
    std::size_t ContentLength() const;
    // When the head of the current transfer's response ended (an FTP server's "150" before the data);
    // nullopt before.
    std::optional<std::chrono::steady_clock::time_point> ResponseHeadEnd() const { return m_headEnd; }

    // libcurl's own callbacks reach the session through these.
    void OnStatus(const std::string& text) const;
    void OnResolving() const;
    void OnBody(std::string_view piece);
    void OnDebug(int kind, std::string_view data);

private:
    // What the transfer heard from the server, read from the lines libcurl shows (its own figures are
    // those of the handle, which a connection closed in the meantime, an FTP QUIT, overwrites).
    struct Heard {
        bool ftp = false;
        bool answered = false;
        bool requestSent = false;
        long status = 0;            // the last HTTP status line's code, or the last whole FTP reply's
        std::string replyLine;      // that FTP reply's text, for a failure's message
        bool errorWritten = false;  // libcurl's error buffer holds a message
        bool errorStale = false;    // and the transfer went on after it, so it is not why it failed
    };

    // Why a transfer ended before libcurl began it; nullopt: it may begin.
    [[nodiscard]] std::optional<FetchResult> ChooseAddresses(const std::string& url);
    void HeardLine(std::string_view line);
    std::string FailureText(int code) const;

    struct Handles;
    std::unique_ptr<Handles> m_handles;
    Login m_login;
    StatusSink m_status;
    const CancelToken& m_cancel;
    const BodySink* m_body = nullptr;
    std::uint64_t m_bytes = 0;
    bool m_inHead = false;
    std::optional<std::chrono::steady_clock::time_point> m_headEnd;
    Heard m_heard;
};

}  // namespace lp::throughput
