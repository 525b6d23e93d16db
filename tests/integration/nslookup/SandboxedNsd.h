#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NsdServer.h"

namespace lp::test {

inline constexpr const char* kNsdProgram = "/usr/sbin/nsd";

// The system resolver's view for the name tools' tests, set up once for the whole test binary (a global
// test environment, so on the main thread): the binary in a ResolverSandbox with the given hosts file, and
// nsd (the DNS tests' zones lp.test and 2.0.192.in-addr.arpa, on 127.0.53.1) as the only name server.
// Tests call LP_SKIP_UNLESS_ROOT() and LP_SKIP_UNLESS_INSTALLED(kNsdProgram), then check Ready().
class SandboxedNsd final : public testing::Environment {
public:
    explicit SandboxedNsd(std::string hosts) : m_hosts(std::move(hosts)) {}

    void SetUp() override;
    void TearDown() override;

    static const testing::AssertionResult& Ready();

private:
    std::string m_hosts;
    std::unique_ptr<NsdServer> m_nsd;
};

// resolv.conf naming one server, with a short wait and one attempt.
std::string ResolvConfFor(const std::string& address, int timeoutSeconds = 1);

// Points the sandbox's resolver at another server while it lives, then back at nsd.
class ResolverPointedAt final {
public:
    explicit ResolverPointedAt(const std::string& address, int timeoutSeconds = 1);
    ~ResolverPointedAt();
    ResolverPointedAt(const ResolverPointedAt&) = delete;
    ResolverPointedAt& operator=(const ResolverPointedAt&) = delete;
};

}  // namespace lp::test
