#include "support/XinetdServer.h"

#include <pwd.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "support/Environment.h"

namespace lp::test {
namespace {

std::string EffectiveUser() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw != nullptr ? pw->pw_name : std::string();
}

void WriteService(std::ostream& out, const std::string& address, const XinetdService& s,
                  const std::string& user) {
    const bool tcp = s.transport == Transport::Tcp;
    out << "service " << s.name << "\n{\n";
    // Several services may share a name (echo over TCP and UDP), so each gets an id of its own.
    out << "    id = " << s.name << (tcp ? "-tcp-" : "-udp-") << s.port << "\n";
    out << "    type = " << (s.server.empty() ? "INTERNAL UNLISTED" : "UNLISTED") << "\n";
    out << "    socket_type = " << (tcp ? "stream" : "dgram") << "\n";
    out << "    protocol = " << (tcp ? "tcp" : "udp") << "\n";
    out << "    wait = " << (tcp ? "no" : "yes") << "\n";
    if (!user.empty()) {
        out << "    user = " << user << "\n";
    }
    out << "    bind = " << address << "\n";
    if (address.find(':') != std::string::npos) {
        out << "    flags = IPv6\n";
    }
    out << "    port = " << s.port << "\n";
    if (!s.server.empty()) {
        out << "    server = " << s.server << "\n";
        if (!s.serverArgs.empty()) {
            out << "    server_args = " << s.serverArgs << "\n";
        }
    }
    out << "}\n\n";
}

}  // namespace

XinetdService XinetdService::Internal(std::string name, Transport transport, std::uint16_t port) {
    return {std::move(name), transport, port, {}, {}};
}

XinetdService XinetdService::Program(std::string name, std::uint16_t port, std::string server,
                                     std::string serverArgs) {
    return {std::move(name), Transport::Tcp, port, std::move(server), std::move(serverArgs)};
}

std::string XinetdConfig(const std::string& address, const std::vector<XinetdService>& services,
                         const std::string& user) {
    std::ostringstream out;
    // xinetd's defaults disable a service for 10 s after 50 connections in a second; tests connect faster.
    out << "defaults\n{\n    instances = UNLIMITED\n    per_source = UNLIMITED\n    cps = 100000 1\n}\n\n";
    for (const auto& service : services) {
        WriteService(out, address, service, user);
    }
    return out.str();
}

testing::AssertionResult XinetdServer::Start(const std::vector<XinetdService>& services) {
    if (!m_dir.Ok() || !m_dir.Write("xinetd.conf", XinetdConfig(m_address, services, EffectiveUser()))) {
        return testing::AssertionFailure() << "cannot write the xinetd configuration";
    }
    ServerOptions options;
    options.argv = {kProgram,   "-dontfork",
                    "-filelog", m_dir.File("xinetd.log"),
                    "-f",       m_dir.File("xinetd.conf"),
                    "-pidfile", m_dir.File("xinetd.pid")};
    options.logFile = m_dir.File("output.log");
    for (const auto& s : services) {
        options.ready.push_back({m_address, s.port, s.transport});
    }
    testing::AssertionResult started = m_process.Start(std::move(options));
    if (!started) {
        started << "\nxinetd's own log:\n" << Log();
    }
    return started;
}

std::string QotdScript() {
    return SupportServerFile("qotd.sh");
}

std::string Quotation() {
    return ReadFile(SupportServerFile("qotd.txt"));
}

}  // namespace lp::test
