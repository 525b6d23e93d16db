#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/IpAddress.h"
#include "core/Ipv4.h"
#include "support/Command.h"
#include "support/Environment.h"

namespace lp::test {

// A network namespace for tests that build hosts and routers (needs root: LP_SKIP_UNLESS_ROOT). Its name
// holds this process's id, so test binaries running in parallel never collide, and namespaces left by a
// crashed run are removed by the next Create. Stop the servers running inside before it goes: declare
// the namespace before them.
class NetNamespace final {
public:
    // label: a short word for `ip netns list` ("client", "router").
    explicit NetNamespace(const std::string& label);
    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    // Adds the namespace, brings up lo and sets the sysctls ICMP tests rely on (unprivileged ICMP
    // sockets, privileged ports for all, no ICMP rate limits).
    testing::AssertionResult Create();

    const std::string& Name() const { return m_name; }
    bool Exists() const;

    // argv prefixed with `ip netns exec NAME`, e.g. to start a server there through ServerProcess.
    std::vector<std::string> Command(const std::vector<std::string>& argv) const;
    CommandResult RunIn(const std::vector<std::string>& argv) const;
    // RunIn, as a test assertion that tells the command and its output on failure.
    testing::AssertionResult Run(const std::vector<std::string>& argv) const;

    testing::AssertionResult SetSysctl(const std::string& key, const std::string& value) const;
    testing::AssertionResult AddAddress(const std::string& device, const std::string& cidr) const;
    // destination "default" or a prefix; via a gateway address.
    testing::AssertionResult AddRoute(const std::string& destination, const std::string& via) const;
    testing::AssertionResult EnableForwarding() const { return SetSysctl("net.ipv4.ip_forward", "1"); }
    testing::AssertionResult EnableIpv6Forwarding() const {
        return SetSysctl("net.ipv6.conf.all.forwarding", "1");
    }

private:
    std::string m_name;
    bool m_created = false;
};

// Echo requests sent from the namespace so far, by any socket of either family (the kernel's Icmp
// OutEchos and Icmp6OutEchos): a test sees
// that a request has left, e.g. to press Stop while the run waits for its answer.
std::uint64_t EchoRequestsSent(const NetNamespace& ns);

// Creates each namespace in turn; the first failure ends it.
testing::AssertionResult CreateAll(std::initializer_list<NetNamespace*> hosts);
// The first failure among steps already taken (a network's links, addresses and routes), or success.
testing::AssertionResult FirstFailure(const std::vector<testing::AssertionResult>& steps);

// A network of namespaces (a class with `testing::AssertionResult Build()`) built once for the test binary,
// before its first test, and removed after its last; the slot stays empty when not root, where the tests
// skip. Register it from the network's source file: AddGlobalTestEnvironment(new NetworkEnvironment(slot)).
template <class Network>
class NetworkEnvironment final : public testing::Environment {
public:
    explicit NetworkEnvironment(std::unique_ptr<Network>& slot) : m_slot(slot) {}
    void SetUp() override {
        if (!IsRoot()) {
            return;
        }
        m_slot = std::make_unique<Network>();
        ASSERT_TRUE(m_slot->Build());
    }
    void TearDown() override { m_slot.reset(); }

private:
    std::unique_ptr<Network>& m_slot;
};

// A test address in dotted form as a number (0 for a typo).
Ipv4 Address(const char* dotted);
// A test address of either family (dotted or IPv6 text; the IPv4 0.0.0.0 for a typo).
IpAddress IpOf(const char* text);

// A veth pair from a to b, both ends up.
testing::AssertionResult ConnectVeth(const NetNamespace& a, const std::string& deviceA, const NetNamespace& b,
                                     const std::string& deviceB);

// The calling thread works in the namespace while this lives (sockets it opens stay there); threads it
// starts meanwhile are born there too.
class NetNamespaceScope final {
public:
    explicit NetNamespaceScope(const NetNamespace& ns);
    ~NetNamespaceScope();
    NetNamespaceScope(const NetNamespaceScope&) = delete;
    NetNamespaceScope& operator=(const NetNamespaceScope&) = delete;

    bool Entered() const { return m_entered; }

private:
    int m_original = -1;
    bool m_entered = false;
};

}  // namespace lp::test
