#include "tools/throughput/engine/CurlSession.h"

#include <curl/curl.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <optional>
#include <set>

namespace lp::throughput {
namespace {

constexpr long kConnectTimeoutS = 30;
// A transfer that moves nothing for this long has stalled: it fails rather than holding the run.
constexpr long kStallTimeS = 60;
constexpr int kPollMs = 1000;
constexpr long kFtpRead = 4096;
constexpr long kHttpRead = 256 * 1024;
// Of an FTP reply kept for a failure's message.
constexpr std::size_t kReplyShown = 200;

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) {
        return std::nullopt;
    }
    std::string value(text);
    curl_free(text);
    return value;
}

std::optional<Origin> OriginOf(const std::string& text) {
    CURLU* url = curl_url();
    std::optional<Origin> origin;
    if (url != nullptr && curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        const auto scheme = UrlPart(url, CURLUPART_SCHEME);
        const auto host = UrlPart(url, CURLUPART_HOST);
        const auto port = UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (scheme && host && port) {
            origin = Origin{*scheme, *host, *port};
        }
    }
    curl_url_cleanup(url);
    return origin;
}

// The host as a status shows it: a name, or an address in its usual form (RFC 5952 for IPv6).
std::string HostOf(const std::string& text) {
    const auto origin = OriginOf(text);
    if (!origin) {
        return {};
    }
    const auto address = IpAddress::ParseAny(origin->host);
    return address ? address->ToString() : origin->host;
}

size_t WriteBody(char* data, size_t size, size_t count, void* session) {
    static_cast<CurlSession*>(session)->OnBody(std::string_view(data, size * count));
    return size * count;
}

int Debug(CURL*, curl_infotype kind, char* data, size_t size, void* session) {
    static_cast<CurlSession*>(session)->OnDebug(kind, std::string_view(data, size));
    return 0;
}

int CloseSocket(void* session, curl_socket_t socket) {
    const auto* self = static_cast<const CurlSession*>(session);
    self->OnStatus("Closing Connection");
    const int closed = ::close(socket);
    self->OnStatus("Connection closed");
    return closed;
}

}  // namespace

struct CurlSession::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::array<char, CURL_ERROR_SIZE> error{};
    std::string host;                 // of the transfer going on, for "Resolving: "
    curl_slist* addresses = nullptr;  // CURLOPT_RESOLVE: "host:port:address,address..."
    std::set<std::string> looked;     // "host:port" of each name looked up

    ~Handles() { Close(); }

    // Closes the connections still open, which calls the session back (CloseSocket, Debug).
    void Close() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_slist_free_all(addresses);  // libcurl reads it until the handle is gone
        addresses = nullptr;
    }
};

namespace {

int ResolverStart(void*, void*, void* session) {
    static_cast<CurlSession*>(session)->OnResolving();
    return 0;
}

}  // namespace

CurlSession::CurlSession(Login login, StatusSink status, const CancelToken& cancel)
    : m_handles(std::make_unique<Handles>()),
      m_login(std::move(login)),
      m_status(std::move(status)),
      m_cancel(cancel) {
    InitialiseOnce();
    m_handles->multi = curl_multi_init();
    m_handles->easy = curl_easy_init();
    CURL* easy = m_handles->easy;
    if (easy == nullptr || m_handles->multi == nullptr) {
        return;
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Linkprober");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallTimeS);
    curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");  // active mode, as an FTP client of the desktop does
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_handles->error.data());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);  // the debug callback marks the progress points
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, &ResolverStart);
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    if (!m_login.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_login.caFile.c_str());
    }
    if (m_login.family == FamilyPreference::V4Only || m_login.family == FamilyPreference::V6Only) {
        curl_easy_setopt(easy, CURLOPT_IPRESOLVE,
                         m_login.family == FamilyPreference::V4Only ? CURL_IPRESOLVE_V4 : CURL_IPRESOLVE_V6);
    } else {
        // The other family only once every address of the chosen one has failed, not after libcurl's
        // usual 200 ms head start: the user chose the family whose throughput is measured.
        curl_easy_setopt(easy, CURLOPT_HAPPY_EYEBALLS_TIMEOUT_MS, kConnectTimeoutS * 1000);
    }
}

// libcurl has no preferred family, only one family or its resolver's order; so a name's addresses are
// looked up here in the preference's order and handed to libcurl, which tries them in that order. The
// Host header and the name checked against a certificate stay the URL's.
std::optional<FetchResult> CurlSession::ChooseAddresses(const std::string& url) {
    const auto origin = OriginOf(url);
    if (m_login.family == FamilyPreference::V4Only || m_login.family == FamilyPreference::V6Only || !origin ||
        origin->host.starts_with('[')) {
        return std::nullopt;
    }
    const Target target = Target::From(origin->host);
    const std::string key = origin->host + ":" + origin->port;
    if (target.address || !m_handles->looked.insert(key).second) {
        return std::nullopt;
    }
    OnResolving();
    const IpLookups found = LookupAddresses(target, m_login.family, m_cancel);
    FetchResult ended;
    if (found.status == LookupStatus::Cancelled) {
        ended.cancelled = true;
        return ended;
    }
    std::string entry;
    for (const IpAddress& address : found.addresses) {
        if (address.ScopeId() == 0) {  // libcurl reads no zone here
            entry += (entry.empty() ? "" : ",") + address.ToString();
        }
    }
    if (entry.empty()) {
        // libcurl's words for it, as when it looks the name up itself (-4, -6), without a second wait.
        ended.failure = "Could not resolve host: " + origin->host;
        return ended;
    }
    m_handles->addresses = curl_slist_append(m_handles->addresses, (key + ":" + entry).c_str());
    curl_easy_setopt(m_handles->easy, CURLOPT_RESOLVE, m_handles->addresses);
    return std::nullopt;
}

// The handles are closed first, while every member their callbacks reach (the status sink) is still there.
CurlSession::~CurlSession() {
    m_handles->Close();
}

std::string CurlSession::ContentType() const {
    const char* type = nullptr;
    if (curl_easy_getinfo(m_handles->easy, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || type == nullptr) {
        return {};
    }
    return type;
}

std::size_t CurlSession::ContentLength() const {
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_handles->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0) {
        return 0;
    }
    return static_cast<std::size_t>(length);
}

bool CurlSession::IsOpen() const {
    return m_handles->easy != nullptr && m_handles->multi != nullptr;
}

void CurlSession::OnStatus(const std::string& text) const {
    if (m_status) {
        m_status(text);
    }
}

void CurlSession::OnBody(std::string_view piece) {
    m_heard.answered = true;
    m_bytes += piece.size();
    if (m_body != nullptr && *m_body) {
        (*m_body)(piece);
    }
}

void CurlSession::OnResolving() const {
    OnStatus("Resolving: " + m_handles->host);
}

void CurlSession::HeardLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    const auto code = [](std::string_view digits) {
        long value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                return 0L;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    if (!m_heard.ftp) {
        // "HTTP/1.1 404 Not Found"; the last one wins, after any 1xx.
        const std::size_t space = line.find(' ');
        if (line.starts_with("HTTP/") && space != std::string_view::npos && line.size() >= space + 4) {
            m_heard.status = code(line.substr(space + 1, 3));
        }
        return;
    }
    // The last line of a reply is "NNN text"; the lines before it "NNN-text" (RFC 959 4.2).
    if (line.size() >= 3 && (line.size() == 3 || line[3] == ' ') && code(line.substr(0, 3)) != 0) {
        m_heard.status = code(line.substr(0, 3));
        m_heard.replyLine = std::string(line.substr(0, kReplyShown));
    }
}

std::string CurlSession::FailureText(int code) const {
    if (m_handles->error[0] != '\0' && !m_heard.errorStale) {
        return m_handles->error.data();
    }
    // libcurl says only "Out of memory" when one line of a response head passes its limit.
    if (code == CURLE_OUT_OF_MEMORY && !m_heard.ftp && m_heard.requestSent && !m_headEnd) {
        return "The server's response header is too long";
    }
    std::string text =
        code != CURLE_OK ? curl_easy_strerror(static_cast<CURLcode>(code)) : "The transfer library failed";
    if (m_heard.ftp && m_heard.status >= 400 && !m_heard.replyLine.empty()) {
        text += ": " + m_heard.replyLine;
    }
    return text;
}

void CurlSession::OnDebug(int kind, std::string_view data) {
    // libcurl keeps only the first message of a transfer; one written by a step the transfer got past
    // (a family it could not use for an FTP PORT, an address that refused before another answered) is
    // not why the transfer failed.
    if (!m_heard.errorWritten && m_handles->error[0] != '\0') {
        m_heard.errorWritten = true;
    }
    switch (kind) {
        case CURLINFO_TEXT:
            if (const std::size_t trying = data.find("Trying "); trying != std::string_view::npos) {
                std::string_view address = data.substr(trying + 7);
                address = address.substr(0, address.find_last_of(':'));  // "ADDRESS:PORT..."
                const auto parsed = IpAddress::ParseAny(address);
                OnStatus("Resolved: " + (parsed ? parsed->ToString() : std::string(address)));
                OnStatus("Connecting...");
            } else if (data.starts_with("Connected to ")) {
                OnStatus("Connected...");
            }
            break;
        case CURLINFO_HEADER_OUT:
            m_heard.requestSent = true;
            if (m_heard.errorWritten && !data.starts_with("QUIT")) {
                m_heard.errorStale = true;
            }
            OnStatus("Sending request");
            OnStatus("Request sent");
            m_inHead = false;
            break;
        case CURLINFO_HEADER_IN:
            m_heard.answered = true;
            HeardLine(data);
            if (!m_inHead) {
                OnStatus("Receiving response");
                m_inHead = true;
            }
            if (data == "\r\n" || data == "\n" || data.starts_with("150") || data.starts_with("125")) {
                OnStatus("Response received");
                m_inHead = false;
                m_headEnd = std::chrono::steady_clock::now();
            }
            break;
        default:
            break;
    }
}

FetchResult CurlSession::Fetch(const std::string& url, const BodySink& body) {
    FetchResult result;
    if (!IsOpen()) {
        result.failure = "The transfer library could not be started";
        return result;
    }
    CURL* easy = m_handles->easy;
    m_handles->error[0] = '\0';
    m_handles->host = HostOf(url);
    if (auto ended = ChooseAddresses(url)) {
        return *ended;
    }
    m_body = &body;
    m_bytes = 0;
    m_inHead = false;
    m_headEnd.reset();
    m_heard = Heard{};
    m_heard.ftp = url.starts_with("ftp:");
    // FTP is read a piece at a time, as its rows show; http in large reads, so that a fast link is measured
    // rather than the program's wake-ups.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, m_heard.ftp ? kFtpRead : kHttpRead);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    const bool ownServer = !m_login.user.empty() && OriginOf(url) == OriginOf(m_login.origin);
    curl_easy_setopt(easy, CURLOPT_USERNAME, ownServer ? m_login.user.c_str() : nullptr);
    curl_easy_setopt(easy, CURLOPT_PASSWORD, ownServer ? m_login.password.c_str() : nullptr);

    curl_multi_add_handle(m_handles->multi, easy);
    int running = 1;
    while (running > 0 && !m_cancel.IsCancelled()) {
        if (curl_multi_perform(m_handles->multi, &running) != CURLM_OK || running == 0) {
            break;
        }
        curl_waitfd stop{m_cancel.Fd(), CURL_WAIT_POLLIN, 0};
        curl_multi_poll(m_handles->multi, &stop, 1, kPollMs, nullptr);
    }
    CURLcode code = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_handles->multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            code = message->data.result;
        }
    }
    curl_multi_remove_handle(m_handles->multi, easy);
    m_body = nullptr;
    result.bytes = m_bytes;
    result.answered = m_heard.answered;
    result.status = m_heard.status;
    if (m_cancel.IsCancelled()) {
        result.cancelled = true;
        return result;
    }
    if (code != CURLE_OK || running > 0) {
        result.failure = FailureText(code);
        result.refused = m_heard.ftp && code != CURLE_OK && m_heard.status >= 400;
        return result;
    }
    result.done = true;
    // An FTP transfer that ran to its end succeeded, whatever its last reply (226, 250).
    result.refused = !m_heard.ftp && result.status != 200;
    curl_off_t total = 0;
    curl_off_t firstByte = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total);
    curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &firstByte);
    result.bodyTime = std::chrono::microseconds(total > firstByte ? total - firstByte : 0);
    return result;
}

}  // namespace lp::throughput
