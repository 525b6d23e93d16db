#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "support/NetNamespace.h"

namespace lp::test {

// A fresh namespace whose ephemeral port range is only kFirst and kFirst + 1 (net.ipv4.ip_local_port_range,
// which IPv6 follows too), entered by the calling thread while this lives: a connect from it to one of
// those ports on its loopback, where nothing listens, may be given the probed port as its source and meet
// itself, as a scan of a host's own ephemeral range does. Needs root. In a fresh namespace the first TCP
// connect of each family to kFirst meets itself; its closed connection then stays in TIME-WAIT, so a
// namespace stages that only once: make one for each run that must meet it.
class PinnedPortRange final {
public:
    static constexpr std::uint16_t kFirst = 40000;

    PinnedPortRange();
    ~PinnedPortRange();
    PinnedPortRange(const PinnedPortRange&) = delete;
    PinnedPortRange& operator=(const PinnedPortRange&) = delete;

    testing::AssertionResult Enter();
    // TCP connections of the namespace whose local and peer endpoints are the same (ss), closed ones in
    // TIME-WAIT included: the proof that a self-connect took place.
    int SelfConnects() const;

private:
    NetNamespace m_namespace;
    std::unique_ptr<NetNamespaceScope> m_inside;
};

}  // namespace lp::test
