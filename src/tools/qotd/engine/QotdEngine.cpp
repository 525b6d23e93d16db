#include "tools/qotd/engine/QotdEngine.h"

namespace lp::qotd {

Result FetchQuote(const Options& options, const CancelToken& cancel) {
    return RunStreamQuery({options.target, options.port, std::string(), options.maxBytes, options.family},
                          cancel);
}

std::string ResultText(const Result& result) {
    return StreamReplyText(result, "quotation");
}

std::string Report(const std::string& address, const std::string& resultText) {
    return "Quote of the Day\r\nInternet Address: " + address + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::qotd
