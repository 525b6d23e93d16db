#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace lp::servicescan {

// The known services, in the order "Check All..." tries them.
enum class Service { Smtp, Pop3, Html, Echo };
inline constexpr std::array<Service, 4> kAllServices{Service::Smtp, Service::Pop3, Service::Html,
                                                     Service::Echo};

// "SMTP", "POP3", "HTML", "Echo".
std::string_view ServiceName(Service service);
// The service of a name as the list and the command line give it; nothing for another name.
std::optional<Service> ServiceNamed(std::string_view name);

// What a probe does next: send a command (when `send` is not empty, logged as sent), then either read the
// next reply line or end with a verdict.
struct ProbeStep {
    std::string_view send;
    std::optional<bool> recognised;  // set: the dialogue is over
};

// One service's dialogue, free of any socket: the scan feeds it the reply lines as they come. A reply line
// that comes back empty (silence or a closed connection) ends every dialogue unrecognised; the scan sees to
// that, so OnLine only ever gets lines with bytes in them.
class Probe {
public:
    virtual ~Probe() = default;
    virtual ProbeStep Start() = 0;
    virtual ProbeStep OnLine(std::string_view line) = 0;
};

std::unique_ptr<Probe> MakeProbe(Service service);

// The commands, byte for byte as they go over the wire.
inline constexpr std::string_view kSmtpHelo = "HELO Linkprober\r\n";
inline constexpr std::string_view kSmtpRset = "RSET\r\n";
inline constexpr std::string_view kQuit = "QUIT\r\n";
inline constexpr std::string_view kPop3User = "USER Linkprober\r\n";
inline constexpr std::string_view kHttpHead = "HEAD / HTTP/1.0\r\n\r\n";
inline constexpr std::string_view kEchoText = "EchoEchoEcho\r\n";

}  // namespace lp::servicescan
