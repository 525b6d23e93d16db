#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/Endpoint.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

struct XinetdService {
    std::string name;  // INTERNAL: echo, discard, daytime, time or chargen; a program: any name
    Transport transport = Transport::Tcp;
    std::uint16_t port = 0;
    std::string server;  // the program's path; empty for an INTERNAL service
    std::string serverArgs;

    static XinetdService Internal(std::string name, Transport transport, std::uint16_t port);
    // TCP only: xinetd gives a UDP program an unconnected socket, so what it prints would be lost.
    static XinetdService Program(std::string name, std::uint16_t port, std::string server,
                                 std::string serverArgs = {});
};

// The configuration xinetd reads. Each brace stands on a line of its own: xinetd silently starts with
// no services otherwise.
std::string XinetdConfig(const std::string& address, const std::vector<XinetdService>& services,
                         const std::string& user);

// xinetd on one loopback address with its configuration, log and pid file in a folder of its own.
// Ports below 1024 need root (see LP_SKIP_UNLESS_ROOT).
class XinetdServer final {
public:
    static constexpr const char* kProgram = "/usr/sbin/xinetd";

    explicit XinetdServer(std::string address) : m_address(std::move(address)) {}

    testing::AssertionResult Start(const std::vector<XinetdService>& services);
    void Stop() { m_process.Stop(); }

    const std::string& Address() const { return m_address; }
    std::string Log() const { return m_dir.Read("xinetd.log"); }

private:
    std::string m_address;
    TempDir m_dir;  // outlives the process, which writes into it
    ServerProcess m_process;
};

// tests/support/servers/qotd.sh: prints Quotation() with bare line feeds and exits.
std::string QotdScript();
// The quotation that script sends, read from tests/support/servers/qotd.txt.
std::string Quotation();

}  // namespace lp::test
