#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// nsd on 127.0.53.1 port 53 serving the zones lp.test (one record of every classic type) and
// 2.0.192.in-addr.arpa, from a temporary folder.
class NsdServer final {
public:
    static constexpr const char* kAddress = "127.0.53.1";

    testing::AssertionResult Start();
    void Stop() { m_process.Stop(); }

private:
    TempDir m_dir;
    ServerProcess m_process;
};

}  // namespace lp::test
