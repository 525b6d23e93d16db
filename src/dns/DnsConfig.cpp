#include "dns/DnsConfig.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/IpAddress.h"

namespace lp {

std::vector<std::string_view> ConfigLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

std::vector<std::string_view> ConfigFields(std::string_view line, std::string_view commentChars) {
    line = line.substr(0, line.find_first_of(commentChars));
    std::vector<std::string_view> fields;
    constexpr std::string_view kBlanks = " \t";
    for (;;) {
        const std::size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

std::optional<std::string> ReadConfigFile(const std::string& path) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, read);
    }
    if (std::ferror(file.get()) != 0) {
        return std::nullopt;
    }
    return text;
}

std::vector<std::string> ParseResolvConf(std::string_view text) {
    std::vector<std::string> servers;
    for (const std::string_view line : ConfigLines(text)) {
        const auto fields = ConfigFields(line, "#;");
        // An address of either family (an IPv6 one with its zone, fe80::1%eth0); a name is not allowed there.
        if (fields.size() >= 2 && fields[0] == "nameserver" && IpAddress::ParseAny(fields[1])) {
            servers.emplace_back(fields[1]);
        }
    }
    return servers;
}

std::vector<std::string> DiscoverServers(const DnsPaths& paths) {
    const auto text = ReadConfigFile(paths.resolvConf);
    std::vector<std::string> servers = ParseResolvConf(text.value_or(std::string()));
    const bool onlyStub =
        !servers.empty() && std::all_of(servers.begin(), servers.end(),
                                        [](const auto& server) { return server == kResolvedStub; });
    if (onlyStub) {
        const auto upstream = ReadConfigFile(paths.resolvedConf);
        for (std::string& server : ParseResolvConf(upstream.value_or(std::string()))) {
            servers.push_back(std::move(server));
        }
    }
    return servers;
}

}  // namespace lp
