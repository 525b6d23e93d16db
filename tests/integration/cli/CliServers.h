#pragma once

#include <gtest/gtest.h>

namespace lp::test {

// The world of the command-line tests, set up once for the binary on its main thread: the resolver
// sandbox with nsd (SandboxedNsd: zones lp.test and 2.0.192.in-addr.arpa on 127.0.53.1) and the hosts
// below, and xinetd on kXinetd with echo (7), daytime (13), quote of the day (17), chargen (19) and time
// (37) over TCP, and daytime and time over UDP.
class CliServers final {
public:
    static constexpr const char* kXinetd = "127.0.142.1";
    // Names the hosts file gives, for the name tools.
    static constexpr const char* kHosts =
        "127.0.0.1 localhost\n"
        "127.0.142.1 services.cli.test\n"
        "127.0.142.2 two.cli.test\n";

    static const testing::AssertionResult& Ready();
};

}  // namespace lp::test

// Tests that use the world: root for the sandbox and the services' own ports, and nsd and xinetd.
#define LP_CLI_SERVERS_READY()                             \
    do {                                                   \
        LP_SKIP_UNLESS_ROOT();                             \
        LP_SKIP_UNLESS_INSTALLED(::lp::test::kNsdProgram); \
        LP_SKIP_UNLESS_INSTALLED("/usr/sbin/xinetd");      \
        ASSERT_TRUE(::lp::test::CliServers::Ready());      \
    } while (0)
