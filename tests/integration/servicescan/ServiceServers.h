#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// aiosmtpd (tests/support/servers/smtp.py) greeting as "220 lp.test Linkprober test server" and dropping a
// client idle for idleSeconds.
class SmtpServer final {
public:
    testing::AssertionResult Start(const std::string& address, int port, int idleSeconds);

private:
    TempDir m_dir;
    ServerProcess m_process;
};

// nginx answering HEAD with its header; a client that sends no request is dropped after a second.
class NginxServer final {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";
    testing::AssertionResult Start(const std::string& address, int port);

private:
    TempDir m_dir;
    ServerProcess m_process;
};

}  // namespace lp::test
