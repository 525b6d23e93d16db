#include "tools/whois/engine/WhoisEngine.h"

#include "core/Text.h"

namespace lp::whois {

const std::vector<std::string>& PublicServers() {
    static const std::vector<std::string> servers{
        "whois.internic.net", "whois.ripe.net", "whois.apnic.net", "whois.nic.mil", "whois.nic.gov",
    };
    return servers;
}

std::string QueryText(const std::string& queryField) {
    std::string host = queryField;
    std::string user;
    std::string scheme;
    if (!ParseTarget(host, &user, nullptr, &scheme)) {
        return std::string();
    }
    if (!scheme.empty() || user.empty()) {
        return host;
    }
    if (const std::size_t colon = user.find(':'); colon != std::string::npos) {
        user = Trim(std::string_view(user).substr(colon + 1));
    }
    return user.empty() ? host : user + "@" + host;
}

StreamReply Lookup(const Options& options, const CancelToken& cancel) {
    return RunStreamQuery(
        {options.server, options.port, options.query + "\r\n", options.maxBytes, options.family}, cancel);
}

std::string Report(const std::string& queryField, const std::string& server, const std::string& resultText) {
    return "Whois\r\nQuery: " + queryField + "\r\nWhois Server: " + server + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::whois
