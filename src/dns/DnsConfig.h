#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

// Where the resolver finds the machine's name servers and its hosts file; tests point these elsewhere.
struct DnsPaths {
    std::string resolvConf = "/etc/resolv.conf";
    // systemd-resolved's list of the upstream servers behind its local stub.
    std::string resolvedConf = "/run/systemd/resolve/resolv.conf";
    std::string hosts = "/etc/hosts";
};

inline constexpr std::string_view kResolvedStub = "127.0.0.53";

// The lines of a configuration text (LF or CR LF ends).
std::vector<std::string_view> ConfigLines(std::string_view text);
// The blank- or tab-separated fields of a line, after cutting it at the first comment character.
std::vector<std::string_view> ConfigFields(std::string_view line, std::string_view commentChars);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadConfigFile(const std::string& path);

// The addresses of the "nameserver" lines, IPv4 and IPv6, in order (resolv.conf(5)).
std::vector<std::string> ParseResolvConf(std::string_view text);

// The servers of resolv.conf; where it names only the local stub, the stub's upstream servers follow it.
std::vector<std::string> DiscoverServers(const DnsPaths& paths);

}  // namespace lp
