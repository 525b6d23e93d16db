#include "tools/servicescan/engine/ServiceProbes.h"

#include <cstddef>

namespace lp::servicescan {
namespace {

constexpr ProbeStep kReadNext{};
constexpr ProbeStep Verdict(bool recognised) {
    return {{}, recognised};
}

// The last line of a multi-line reply has a space after its three-character code (RFC 5321 4.2.1,
// RFC 1939 3). A line that is only the code and its CR LF ends the reply as well: the text after the
// code is optional, and waiting for a line that never comes would cost the whole read time-out.
bool EndsReply(std::string_view line) {
    return line.size() >= 4 && (line[3] == ' ' || line.substr(3).starts_with("\r\n"));
}

enum class ReplyClass { Positive, Negative, None };

// RFC 5321 4.2.1: 1yz to 3yz go on, 4yz and 5yz refuse.
ReplyClass ClassOf(std::string_view line) {
    switch (line.empty() ? '\0' : line.front()) {
        case '1':
        case '2':
        case '3':
            return ReplyClass::Positive;
        case '4':
        case '5':
            return ReplyClass::Negative;
        default:
            return ReplyClass::None;
    }
}

// Greeting, then HELO, RSET and QUIT, each with its reply. A refusal anywhere is an answer only an SMTP
// server gives, so it counts at once; a line without a reply code ends the dialogue unrecognised.
class SmtpProbe final : public Probe {
public:
    ProbeStep Start() override { return kReadNext; }
    ProbeStep OnLine(std::string_view line) override {
        switch (ClassOf(line)) {
            case ReplyClass::None:
                return Verdict(false);
            case ReplyClass::Negative:
                return Verdict(true);
            case ReplyClass::Positive:
                break;
        }
        if (!EndsReply(line)) {
            return kReadNext;
        }
        static constexpr std::string_view kCommands[] = {kSmtpHelo, kSmtpRset, kQuit};
        if (m_replies == std::size(kCommands)) {
            return Verdict(true);
        }
        return {kCommands[m_replies++], std::nullopt};
    }

private:
    std::size_t m_replies = 0;  // replies complete so far
};

bool IsPop3Status(std::string_view line) {
    return line.starts_with('+') || line.starts_with('-');
}

// The greeting's lines and the answer to USER must be status lines; QUIT's answer is not waited for.
class Pop3Probe final : public Probe {
public:
    ProbeStep Start() override { return kReadNext; }
    ProbeStep OnLine(std::string_view line) override {
        if (!IsPop3Status(line)) {
            return Verdict(false);
        }
        if (m_greeted) {
            return {kQuit, true};
        }
        if (!EndsReply(line)) {
            return kReadNext;
        }
        m_greeted = true;
        return {kPop3User, std::nullopt};
    }

private:
    bool m_greeted = false;
};

// Reads up to the empty line that ends the header of a reply whose status line names HTTP.
class HttpProbe final : public Probe {
public:
    ProbeStep Start() override { return {kHttpHead, std::nullopt}; }
    ProbeStep OnLine(std::string_view line) override {
        if (m_seenHttp && line.starts_with("\r\n")) {
            return Verdict(true);
        }
        m_seenHttp = m_seenHttp || line.find("HTTP/") != std::string_view::npos;
        return kReadNext;
    }

private:
    bool m_seenHttp = false;
};

class EchoProbe final : public Probe {
public:
    ProbeStep Start() override { return {kEchoText, std::nullopt}; }
    ProbeStep OnLine(std::string_view line) override { return Verdict(line == kEchoText); }
};

}  // namespace

std::string_view ServiceName(Service service) {
    switch (service) {
        case Service::Smtp:
            return "SMTP";
        case Service::Pop3:
            return "POP3";
        case Service::Html:
            return "HTML";
        case Service::Echo:
            return "Echo";
    }
    return {};
}

std::optional<Service> ServiceNamed(std::string_view name) {
    for (const Service service : kAllServices) {
        if (ServiceName(service) == name) {
            return service;
        }
    }
    return std::nullopt;
}

std::unique_ptr<Probe> MakeProbe(Service service) {
    switch (service) {
        case Service::Smtp:
            return std::make_unique<SmtpProbe>();
        case Service::Pop3:
            return std::make_unique<Pop3Probe>();
        case Service::Html:
            return std::make_unique<HttpProbe>();
        case Service::Echo:
            return std::make_unique<EchoProbe>();
    }
    return nullptr;
}

}  // namespace lp::servicescan
