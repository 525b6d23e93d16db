#include "tools/finger/engine/FingerEngine.h"

#include <utility>

#include "core/Text.h"

namespace lp::finger {

std::optional<Query> SplitQuery(const std::string& field) {
    Query query;
    std::string host = field;
    std::string scheme;
    if (!ParseTarget(host, &query.user, nullptr, &scheme)) {
        return std::nullopt;
    }
    if (!scheme.empty()) {
        query.user.clear();  // a URL's path is no user name
    }
    if (host.empty() && query.user.empty()) {
        return std::nullopt;
    }
    query.host = Target::From(std::move(host));
    return query;
}

std::string ConnectHost(const Query& query) {
    return query.host.text.empty() ? std::string("localhost") : query.host.text;
}

StreamReply Finger(const Options& options, const CancelToken& cancel) {
    return RunStreamQuery(
        {options.query.host, options.port, options.query.user + "\r\n", options.maxBytes, options.family},
        cancel);
}

std::string Report(const std::string& field, const std::string& resultText) {
    return "Finger\r\nUser@Domain: " + field + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::finger
