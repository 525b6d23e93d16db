#include "tools/echoplus/engine/EchoReport.h"

namespace lp::echoplus {

std::string Report(const std::string& server, const std::string& sentText, const std::string& receivedText) {
    return "Echo Plus\r\nEcho Server: " + server + "\r\n\r\nSend:\r\n" + sentText + "\r\n\r\nRecieved:\r\n" +
           receivedText + "\r\n";
}

}  // namespace lp::echoplus
