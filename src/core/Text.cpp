#include "core/Text.h"

#include <optional>
#include <utility>

#include "core/IpAddress.h"

namespace lp {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ToLower(c);
    }
    return out;
}

struct Url {
    std::string service;
    std::string host;
    std::string object;
    std::optional<std::uint16_t> port;
};

// Length of a scheme (RFC 3986 3.1: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )) followed by "://", else 0.
std::size_t SchemeLength(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == 0 || colon == std::string_view::npos || !IsAlpha(text.front())) {
        return 0;
    }
    for (const char c : text.substr(0, colon)) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return colon;
}

// A written port must be a decimal number 1..65535; anything else means the text is no URL.
std::optional<std::uint16_t> ParsePort(std::string_view digits) {
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> WellKnownPort(std::string_view service) {
    if (service == "http") {
        return 80;
    }
    if (service == "https") {
        return 443;
    }
    if (service == "ftp") {
        return 21;
    }
    return std::nullopt;
}

std::optional<Url> ParseUrl(std::string_view text) {
    const std::size_t schemeLength = SchemeLength(text);
    if (schemeLength == 0) {
        return std::nullopt;
    }
    Url url;
    url.service = Lowered(text.substr(0, schemeLength));
    const std::string_view rest = text.substr(schemeLength + 3);
    // RFC 3986 3.2: the authority ends at the first "/", "?" or "#".
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view hostPort = rest.substr(0, end);
    const std::size_t at = hostPort.rfind('@');
    if (at != std::string_view::npos) {
        hostPort.remove_prefix(at + 1);
    }
    // RFC 3986 3.2.2: an IPv6 host is written in brackets, and its colons are not the port's.
    std::size_t colon = hostPort.find(':');
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos || (close + 1 < hostPort.size() && hostPort[close + 1] != ':')) {
            return std::nullopt;
        }
        url.host = hostPort.substr(1, close - 1);
        // RFC 6874 2: a zone inside a URL is written after "%25", the percent sign's own escape.
        const std::size_t zone = url.host.find("%25");
        if (zone != std::string::npos) {
            url.host.erase(zone + 1, 2);
        }
        colon = close + 1 < hostPort.size() ? close + 1 : std::string_view::npos;
    } else {
        url.host = hostPort.substr(0, colon);
    }
    if (colon != std::string_view::npos && colon + 1 < hostPort.size()) {
        url.port = ParsePort(hostPort.substr(colon + 1));
        if (!url.port) {
            return std::nullopt;
        }
    }
    if (!url.port) {
        url.port = WellKnownPort(url.service);
    }
    if (end != std::string_view::npos) {
        url.object = rest.substr(end);
        if (url.object.front() != '/') {
            url.object.insert(0, 1, '/');
        }
    }
    return url;
}

// "[2001:db8::1]" is the address inside; a text in brackets that holds no IPv6 address is left alone.
std::string_view Unbracketed(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return text;
    }
    const std::string_view inner = text.substr(1, text.size() - 2);
    const auto address = IpAddress::ParseAny(inner);
    return address && address->IsV6() ? inner : text;
}

// The host after a mail address's '@': up to the first ']' or '>', or an address literal in brackets
// (RFC 5321 4.1.3: [192.0.2.1], [IPv6:2001:db8::1]) without them.
std::string_view MailHost(std::string_view host) {
    if (host.empty() || host.front() != '[') {
        return host.substr(0, host.find_first_of("]>"));
    }
    host = host.substr(1, host.find(']') - 1);
    if (host.size() > 5 && EqualsNoCase(host.substr(0, 5), "IPv6:")) {
        host.remove_prefix(5);
    }
    return host;
}

}  // namespace

bool ParseTarget(std::string& text, std::string* object, std::uint16_t* port, std::string* service) {
    text = Trim(text);
    if (text.empty()) {
        return false;
    }
    if (auto url = ParseUrl(text)) {
        if (object != nullptr) {
            *object = std::move(url->object);
        }
        if (port != nullptr && url->port) {
            *port = *url->port;
        }
        if (service != nullptr) {
            *service = std::move(url->service);
        }
        text = std::move(url->host);
        return true;
    }
    const std::size_t at = text.find('@');
    if (at == std::string::npos) {
        text = std::string(Unbracketed(text));
        return true;
    }
    std::string_view user = std::string_view(text).substr(0, at);
    std::string_view host = std::string_view(text).substr(at + 1);
    const std::size_t open = user.find_first_of("[<");
    if (open != std::string_view::npos) {
        user.remove_prefix(open + 1);
    }
    host = MailHost(host);
    if (object != nullptr) {
        *object = Trim(user);
    }
    text = Trim(host);
    return true;
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    char previous = '\0';
    for (const char c : text) {
        if (c == '\n' && previous != '\r') {
            out += '\r';
        }
        out += c;
        previous = c;
    }
    return out;
}

std::string ToCrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLower(a[i]) != ToLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace lp
