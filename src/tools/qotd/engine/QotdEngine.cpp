#include "tools/qotd/engine/QotdEngine.h"

#include "core/Connect.h"
#include "core/Socket.h"
#include "core/Text.h"

namespace lp::qotd {

Result FetchQuote(const Options& options, const CancelToken& cancel) {
    Result result;
    Connection connection = ConnectTo(options.host, options.port, cancel);
    if (connection.outcome != ConnectOutcome::Connected) {
        result.cancelled = connection.outcome == ConnectOutcome::Cancelled;
        return result;
    }
    Socket& socket = connection.socket;
    result.connected = true;
    char chunk[512];
    for (;;) {
        std::size_t received = 0;
        const IoStatus status = socket.Receive(chunk, sizeof chunk, received, cancel);
        if (status != IoStatus::Ok) {
            result.cancelled = status == IoStatus::Cancelled;
            break;
        }
        const std::size_t room = options.maxBytes - result.text.size();
        result.text.append(chunk, std::min(received, room));
        if (received >= room) {
            result.cut = true;
            break;
        }
    }
    return result;
}

std::string ResultText(const Result& result) {
    std::string text = ToCrLf(result.text);
    if (result.cut) {
        text += "\r\n[The quotation was cut after " + std::to_string(result.text.size()) + " bytes.]";
    }
    return text;
}

std::string Report(const std::string& address, const std::string& resultText) {
    return "Quote of the Day\r\nInternet Address: " + address + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::qotd
