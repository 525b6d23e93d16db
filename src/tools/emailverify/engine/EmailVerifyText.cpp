#include "tools/emailverify/engine/EmailVerifyText.h"

namespace lp::emailverify {

std::string Report(const std::string& nameServer, const std::string& resultText) {
    return std::string(kTitle) + "\r\n" + kServerLabel + " " + nameServer + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::emailverify
