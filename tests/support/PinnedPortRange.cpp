#include "support/PinnedPortRange.h"

#include <sstream>
#include <string>

namespace lp::test {

PinnedPortRange::PinnedPortRange() : m_namespace("pinned") {}

PinnedPortRange::~PinnedPortRange() {
    m_inside.reset();  // out of the namespace before it goes
}

testing::AssertionResult PinnedPortRange::Enter() {
    if (auto made = m_namespace.Create(); !made) {
        return made;
    }
    const std::string range = std::to_string(kFirst) + " " + std::to_string(kFirst + 1);
    if (auto pinned = m_namespace.SetSysctl("net.ipv4.ip_local_port_range", range); !pinned) {
        return pinned;
    }
    m_inside = std::make_unique<NetNamespaceScope>(m_namespace);
    if (!m_inside->Entered()) {
        return testing::AssertionFailure() << "cannot enter " << m_namespace.Name();
    }
    return testing::AssertionSuccess();
}

int PinnedPortRange::SelfConnects() const {
    const CommandResult listed = m_namespace.RunIn({"ss", "-H", "-t", "-a", "-n"});
    int found = 0;
    std::istringstream lines(listed.output);
    std::string line;
    while (std::getline(lines, line)) {
        // State, Recv-Q, Send-Q, local endpoint, peer endpoint.
        std::istringstream fields(line);
        std::string state, received, sent, local, peer;
        if (fields >> state >> received >> sent >> local >> peer && local == peer) {
            ++found;
        }
    }
    return found;
}

}  // namespace lp::test
