#include "tools/finger/engine/FingerEngine.h"

#include "core/Text.h"

namespace lp::finger {

std::optional<Query> SplitQuery(const std::string& field) {
    Query query;
    query.host = field;
    std::string scheme;
    if (!ParseTarget(query.host, &query.user, nullptr, &scheme)) {
        return std::nullopt;
    }
    if (!scheme.empty()) {
        query.user.clear();  // a URL's path is no user name
    }
    if (query.host.empty() && query.user.empty()) {
        return std::nullopt;
    }
    return query;
}

std::string ConnectHost(const Query& query) {
    return query.host.empty() ? std::string("localhost") : query.host;
}

StreamReply Finger(const Options& options, const CancelToken& cancel) {
    return RunStreamQuery(
        {ConnectHost(options.query), options.port, options.query.user + "\r\n", options.maxBytes}, cancel);
}

std::string Report(const std::string& field, const std::string& resultText) {
    return "Finger\r\nUser@Domain: " + field + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::finger
