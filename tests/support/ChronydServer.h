#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// chronyd as an NTP server on one loopback address, answering from this computer's clock and never
// adjusting it (-x). Port 123 needs root (see LP_SKIP_UNLESS_ROOT).
class ChronydServer final {
public:
    static constexpr const char* kProgram = "/usr/sbin/chronyd";
    static constexpr std::uint16_t kPort = 123;

    explicit ChronydServer(std::string address) : m_address(std::move(address)) {}

    testing::AssertionResult Start();
    void Stop() { m_process.Stop(); }

    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
    TempDir m_dir;  // outlives the process, which writes into it
    ServerProcess m_process;
};

}  // namespace lp::test
