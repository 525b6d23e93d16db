#include "SandboxedNsd.h"

#include <chrono>
#include <thread>

#include "core/CancelToken.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

testing::AssertionResult g_ready = testing::AssertionFailure() << "the sandbox was not set up";

// nsd binds its sockets before it has read the zones.
bool WaitForZone() {
    TempDir dir;
    dir.Write("resolv.conf", ResolvConfFor(NsdServer::kAddress));
    CDnsResolver resolver(DnsPaths{dir.File("resolv.conf"), dir.File("resolved.conf"), dir.File("hosts")});
    resolver.SetLimits(DnsQueryLimits{.attemptWait = std::chrono::milliseconds(100), .attempts = 1});
    CancelToken cancel;
    for (int i = 0; i < 100; ++i) {
        if (resolver.Query("lp.test", kDnsSoa, cancel) && resolver.Reply()->Count(kDnsAnswer) == 1) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

std::string ResolvConfFor(const std::string& address, int timeoutSeconds) {
    return "nameserver " + address + "\noptions timeout:" + std::to_string(timeoutSeconds) + " attempts:1\n";
}

void SandboxedNsd::SetUp() {
    if (!IsRoot() || !IsExecutable(kNsdProgram)) {
        g_ready = testing::AssertionFailure() << "needs root and nsd";
        return;
    }
    g_ready = ResolverSandbox::Enter();
    if (g_ready) {
        g_ready = ResolverSandbox::SetHosts(m_hosts);
    }
    if (g_ready) {
        g_ready = ResolverSandbox::SetResolvConf(ResolvConfFor(NsdServer::kAddress));
    }
    if (g_ready) {
        m_nsd = std::make_unique<NsdServer>();
        g_ready = m_nsd->Start();
    }
    if (g_ready && !WaitForZone()) {
        g_ready = testing::AssertionFailure() << "nsd did not serve lp.test in time";
    }
}

void SandboxedNsd::TearDown() {
    m_nsd.reset();
}

const testing::AssertionResult& SandboxedNsd::Ready() {
    return g_ready;
}

ResolverPointedAt::ResolverPointedAt(const std::string& address, int timeoutSeconds) {
    EXPECT_TRUE(ResolverSandbox::SetResolvConf(ResolvConfFor(address, timeoutSeconds)));
}

ResolverPointedAt::~ResolverPointedAt() {
    EXPECT_TRUE(ResolverSandbox::SetResolvConf(ResolvConfFor(NsdServer::kAddress)));
}

}  // namespace lp::test
