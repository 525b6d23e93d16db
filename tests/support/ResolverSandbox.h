#pragma once

#include <gtest/gtest.h>

#include <string>

namespace lp::test {

// The system resolver of a test process, pointed at the test's own files. Enter() moves the calling thread
// into fresh network and mount namespaces: the loopback is up, and /etc/hosts and /etc/resolv.conf are
// files of the test's (at first: no hosts, "nameserver 127.0.0.1"). Threads and programs started from
// that thread afterwards are born inside, so no query any of them makes can leave the namespace, and
// servers on loopback addresses there cannot meet those of other test binaries. There is no way back:
// call it from the main thread of a test binary whose tests all run inside (a suite's SetUpTestSuite or a
// global environment). Needs root.
class ResolverSandbox final {
public:
    // Idempotent; the failure (and why) is kept for later calls.
    static testing::AssertionResult Enter();
    // Rewrites the files in place; the resolver reads them afresh at its next lookup.
    static testing::AssertionResult SetHosts(const std::string& text);
    static testing::AssertionResult SetResolvConf(const std::string& text);
};

}  // namespace lp::test
