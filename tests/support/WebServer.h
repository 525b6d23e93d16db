#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// nginx serving the files of Root() on one loopback address (IPv4 or IPv6; "::" for every IPv6 address of
// a namespace of the test's own) and port, over TLS with a certificate made for the address (and any names
// given to CertifyAlso) when tls is set.
// Its configuration, logs and temporary folders live in a folder of its own; the served files are readable
// by anyone. nginx runs as one process, which ends with the test.
class WebServer final {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    WebServer(std::string address, std::uint16_t port, bool tls = false);

    // Writes a file under the served root (folders made as needed); false on any error.
    bool Put(const std::string& path, const std::string& content) const;
    // One more subjectAltName of the certificate ("DNS:host.example", "IP:::1"), before Start.
    void CertifyAlso(const std::string& subjectAltName) { m_altNames += "," + subjectAltName; }
    testing::AssertionResult Start();
    void Stop() { m_process.Stop(); }

    std::string Url(const std::string& path) const;
    std::string Root() const { return m_dir.File("www"); }
    // The certificate a client trusts to reach the server over TLS.
    std::string Certificate() const { return m_dir.File("server.crt"); }
    std::string AccessLog() const { return m_dir.Read("logs/access.log"); }

private:
    testing::AssertionResult MakeCertificate() const;

    std::string m_address;
    std::uint16_t m_port;
    bool m_tls;
    std::string m_altNames;  // beyond the address, each after a comma
    TempDir m_dir;           // outlives the process, which writes into it
    ServerProcess m_process;
};

// pyftpdlib's server on one loopback address, with one user whose home is Root().
class FtpServer final {
public:
    FtpServer(std::string address, std::uint16_t port, std::string user, std::string password);

    bool Put(const std::string& name, const std::string& content) const;
    testing::AssertionResult Start();
    void Stop() { m_process.Stop(); }

    std::string Url(const std::string& name) const;
    std::string Root() const { return m_dir.File("root"); }

private:
    std::string m_address;
    std::uint16_t m_port;
    std::string m_user;
    std::string m_password;
    TempDir m_dir;
    ServerProcess m_process;
};

}  // namespace lp::test
