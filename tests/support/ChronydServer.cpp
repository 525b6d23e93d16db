#include "support/ChronydServer.h"

namespace lp::test {

testing::AssertionResult ChronydServer::Start() {
    // No command port and no command socket: several servers may run at once, and none is driven.
    const std::string config = "bindaddress " + m_address + "\nport " + std::to_string(kPort) +
                               "\nallow 127.0.0.0/8\nlocal stratum 8\ncmdport 0\nbindcmdaddress /\npidfile " +
                               m_dir.File("chronyd.pid") + "\n";
    if (!m_dir.Ok() || !m_dir.Write("chrony.conf", config)) {
        return testing::AssertionFailure() << "cannot write the chronyd configuration";
    }
    ServerOptions options;
    options.argv = {kProgram, "-x", "-d", "-f", m_dir.File("chrony.conf")};
    options.logFile = m_dir.File("chronyd.log");
    options.ready.push_back({m_address, kPort, Transport::Udp});
    return m_process.Start(std::move(options));
}

}  // namespace lp::test
