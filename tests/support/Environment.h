#pragma once

#include <gtest/gtest.h>

#include <string>

namespace lp::test {

// Effective user is root: namespaces, privileged ports and raw sockets are available.
bool IsRoot();
// Running under CI (CI=true): a test that cannot run there is a failure, not a skip.
bool InCi();
// An executable file at this absolute path.
bool IsExecutable(const std::string& path);

// The source tree (tests/support/servers/... live there), from LP_SOURCE_DIR or the configured path.
std::string SourceDir();
// A script or data file of tests/support/servers.
std::string SupportServerFile(const std::string& name);

}  // namespace lp::test

// For tests that build network namespaces or bind privileged ports. Usable in a test body, SetUp or
// SetUpTestSuite. CI runs as root, so there the missing privilege fails the test instead.
#define LP_SKIP_UNLESS_ROOT()                                                                 \
    do {                                                                                      \
        if (!::lp::test::IsRoot()) {                                                          \
            if (::lp::test::InCi()) {                                                         \
                GTEST_FAIL() << "CI must run as root: this test needs network namespaces";    \
            }                                                                                 \
            GTEST_SKIP() << "needs root (network namespaces, privileged ports); run as root " \
                            "or with sudo to include it";                                     \
        }                                                                                     \
    } while (0)

// For tests against a server from Debian's packages (scripts/install-deps.sh installs them all).
#define LP_SKIP_UNLESS_INSTALLED(path)                                                              \
    do {                                                                                            \
        if (!::lp::test::IsExecutable(path)) {                                                      \
            if (::lp::test::InCi()) {                                                               \
                GTEST_FAIL() << (path) << " is missing: scripts/install-deps.sh should install it"; \
            }                                                                                       \
            GTEST_SKIP() << (path) << " is not installed; scripts/install-deps.sh installs it";     \
        }                                                                                           \
    } while (0)
