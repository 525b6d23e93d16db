#include "tools/icmpcommon/IcmpRunText.h"

#include "core/Socket.h"
#include "icmp/IcmpMessages.h"

namespace lp {

std::string IcmpOpenFailureText(IcmpOpenStatus status, int error) {
    if (status == IcmpOpenStatus::NotPermitted) {
        std::string text = IcmpNotPermittedText();
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }
    return "Unable to open an ICMP socket: " + ErrorText(error);
}

}  // namespace lp
