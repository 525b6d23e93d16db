#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/NetNamespace.h"
#include "support/ScriptedServer.h"
#include "support/UdpResponder.h"

namespace lp::test {

// The test binary's network, built once: the tests run in `scan`, whose loopback holds the listeners
// below, and reach `far` (198.51.100.2) over a link; far's firewall drops everything but TCP 22 and 80,
// where it listens. The binary's main thread, and all it starts, stays in `scan` meanwhile.
class ScanNetwork final {
public:
    static constexpr const char* kFar = "198.51.100.2";
    static constexpr const char* kGreeting = "220 lp.test \x1b[31mready\r\n";

    testing::AssertionResult Build();

    NetNamespace scan{"scan"};
    NetNamespace far{"far"};

private:
    testing::AssertionResult BuildFar();
    testing::AssertionResult StartLoopbackServers();

    std::vector<std::unique_ptr<ScriptedServer>> m_farServers;
    std::unique_ptr<NetNamespaceScope> m_inScan;
    // On 127.0.0.1 (and 127.0.0.2 for 22): 22 accepts and stays silent, 2525 greets with kGreeting,
    // 2526 sends "abc", a zero byte and more, 2527 sends 300 bytes; UDP 514 answers "pong", a zero byte
    // and more, UDP 520 stays silent, UDP 2530 answers with an empty datagram.
    std::vector<std::unique_ptr<ScriptedServer>> m_servers;
    std::vector<std::unique_ptr<UdpResponder>> m_udp;
};

// The network, or null when not root (the tests skip).
ScanNetwork* Network();

}  // namespace lp::test
