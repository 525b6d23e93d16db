#include "ServiceServers.h"

#include "support/Environment.h"

namespace lp::test {

testing::AssertionResult SmtpServer::Start(const std::string& address, int port, int idleSeconds) {
    ServerOptions options;
    options.argv = {"/usr/bin/python3", SourceDir() + "/tests/support/servers/smtp.py", address,
                    std::to_string(port), std::to_string(idleSeconds)};
    options.logFile = m_dir.Path() + "/smtp.log";
    options.ready = {{address, static_cast<std::uint16_t>(port)}};
    return m_process.Start(options);
}

testing::AssertionResult NginxServer::Start(const std::string& address, int port) {
    const std::string dir = m_dir.Path();
    m_dir.Write("nginx.conf",
                // One process, so that it ends with the test even when the test dies (its parent-death
                // signal reaches no worker).
                "master_process off;\n"
                "pid " +
                    dir +
                    "/nginx.pid;\n"
                    "error_log " +
                    dir +
                    "/error.log;\n"
                    "events {\n worker_connections 64;\n}\n"
                    "http {\n"
                    " access_log off;\n"
                    " client_body_temp_path " +
                    dir +
                    "/body;\n"
                    " proxy_temp_path " +
                    dir +
                    "/proxy;\n"
                    " fastcgi_temp_path " +
                    dir +
                    "/fastcgi;\n"
                    " uwsgi_temp_path " +
                    dir +
                    "/uwsgi;\n"
                    " scgi_temp_path " +
                    dir +
                    "/scgi;\n"
                    " client_header_timeout 1s;\n"
                    " server {\n  listen " +
                    address + ":" + std::to_string(port) +
                    ";\n"
                    "  location / {\n   return 200 \"ok\\n\";\n  }\n }\n"
                    "}\n");
    ServerOptions options;
    options.argv = {kProgram, "-p", dir, "-c", dir + "/nginx.conf", "-g", "daemon off;"};
    options.logFile = dir + "/nginx.out";
    options.ready = {{address, static_cast<std::uint16_t>(port)}};
    return m_process.Start(options);
}

}  // namespace lp::test
