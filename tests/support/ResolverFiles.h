#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace lp::test {

// The calling thread, and the threads and programs it starts, read a hosts file of the test's own and ask
// their name server on 127.0.0.1, the loopback of whatever network namespace they are in (where nothing
// answers, so a name that is not in the file fails at once), instead of the machine's. Names of the test
// hosts thus resolve both ways without a query ever leaving the namespaces. Needs root: the thread gets a
// mount namespace of its own with the two files bound over /etc/hosts and /etc/resolv.conf.
class ResolverFiles final {
public:
    explicit ResolverFiles(const std::string& hosts);
    ~ResolverFiles();
    ResolverFiles(const ResolverFiles&) = delete;
    ResolverFiles& operator=(const ResolverFiles&) = delete;

    const testing::AssertionResult& Ready() const { return m_ready; }

private:
    testing::AssertionResult Bind(const std::string& file, const char* target);

    TempDir m_dir;
    int m_bound = 0;
    testing::AssertionResult m_ready = testing::AssertionFailure();
};

}  // namespace lp::test
