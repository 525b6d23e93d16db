#pragma once

#include <string>

namespace lp::echoplus {

// "Echo Plus", the server line, then the "Send:" and "Recieved:" texts, each under its label; the texts
// have CR LF line ends.
std::string Report(const std::string& server, const std::string& sentText, const std::string& receivedText);

}  // namespace lp::echoplus
