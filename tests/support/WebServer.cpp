#include "support/WebServer.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/Command.h"

namespace lp::test {
namespace {

// Every folder on the way readable and searchable by all, as nginx's workers and pyftpdlib need.
bool WriteReadable(const std::string& root, const std::string& path, const std::string& content) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(root) / path;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        return false;
    }
    for (std::filesystem::path p = file; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        ::chmod(p.c_str(), std::filesystem::is_directory(p) ? 0755 : 0644);
        if (p == std::filesystem::path(root).parent_path()) {
            break;
        }
    }
    return true;
}

// The address as a URL or nginx's listen directive takes it: an IPv6 address in brackets.
std::string HostPart(const std::string& address) {
    return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

}  // namespace

WebServer::WebServer(std::string address, std::uint16_t port, bool tls)
    : m_address(std::move(address)), m_port(port), m_tls(tls) {}

bool WebServer::Put(const std::string& path, const std::string& content) const {
    return m_dir.Ok() && WriteReadable(Root(), path, content);
}

std::string WebServer::Url(const std::string& path) const {
    return std::string(m_tls ? "https://" : "http://") + HostPart(m_address) + ":" + std::to_string(m_port) +
           path;
}

testing::AssertionResult WebServer::MakeCertificate() const {
    const CommandResult made =
        RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=" + m_address, "-addext", "subjectAltName=IP:" + m_address + m_altNames, "-keyout",
                    m_dir.File("server.key"), "-out", Certificate()});
    if (!made.Succeeded()) {
        return testing::AssertionFailure() << made.Describe({"openssl", "req"});
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult WebServer::Start() {
    std::error_code error;
    std::filesystem::create_directories(m_dir.File("logs"), error);
    std::filesystem::create_directories(Root(), error);
    ::chmod(m_dir.Path().c_str(), 0755);
    ::chmod(Root().c_str(), 0755);
    if (m_tls) {
        if (auto made = MakeCertificate(); !made) {
            return made;
        }
    }
    const std::string& d = m_dir.Path();
    std::string listen = HostPart(m_address) + ":" + std::to_string(m_port) + (m_tls ? " ssl" : "");
    // One process, so that it ends with the test even when the test dies (its parent-death signal reaches no
    // worker, which would keep the port).
    std::string config = "master_process off;\npid " + d + "/nginx.pid;\nerror_log " + d +
                         "/logs/error.log;\nevents {}\nhttp {\n";
    config += "  include /etc/nginx/mime.types;\n  access_log " + d + "/logs/access.log;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config += std::string("  ") + temp + "_temp_path " + d + "/" + temp + ";\n";
    }
    config += "  server {\n    listen " + listen + ";\n    root " + Root() + ";\n";
    if (m_tls) {
        config += "    ssl_certificate " + Certificate() + ";\n    ssl_certificate_key " +
                  m_dir.File("server.key") + ";\n";
    }
    config += "  }\n}\n";
    if (!m_dir.Write("nginx.conf", config)) {
        return testing::AssertionFailure() << "cannot write the nginx configuration";
    }
    ServerOptions options;
    options.argv = {kProgram, "-p", d, "-c", m_dir.File("nginx.conf"), "-g", "daemon off;"};
    options.logFile = m_dir.File("output.log");
    options.ready.push_back({m_address, m_port, Transport::Tcp});
    testing::AssertionResult started = m_process.Start(std::move(options));
    if (!started) {
        started << "\nnginx's error log:\n" << m_dir.Read("logs/error.log");
    }
    return started;
}

FtpServer::FtpServer(std::string address, std::uint16_t port, std::string user, std::string password)
    : m_address(std::move(address)), m_port(port), m_user(std::move(user)), m_password(std::move(password)) {}

bool FtpServer::Put(const std::string& name, const std::string& content) const {
    return m_dir.Ok() && WriteReadable(Root(), name, content);
}

std::string FtpServer::Url(const std::string& name) const {
    return "ftp://" + HostPart(m_address) + ":" + std::to_string(m_port) + "/" + name;
}

testing::AssertionResult FtpServer::Start() {
    std::error_code error;
    std::filesystem::create_directories(Root(), error);
    ServerOptions options;
    // Debian's interpreter, which sees Debian's python3-pyftpdlib.
    options.argv = {"/usr/bin/python3",
                    "-m",
                    "pyftpdlib",
                    "-i",
                    m_address,
                    "-p",
                    std::to_string(m_port),
                    "-d",
                    Root(),
                    "-u",
                    m_user,
                    "-P",
                    m_password};
    options.logFile = m_dir.File("output.log");
    options.ready.push_back({m_address, m_port, Transport::Tcp});
    return m_process.Start(std::move(options));
}

}  // namespace lp::test
