#include "icmp/IcmpMessages.h"

#include <filesystem>
#include <system_error>

namespace lp {

std::string IcmpNotPermittedText(std::string_view programPath) {
    std::string text =
        "ICMP is not permitted for this user, so no echo request can be sent.\n"
        "\n"
        "An administrator can allow it in one of two ways:\n"
        "\n"
        "1. Let every user send ICMP echo requests (no privilege needed):\n"
        "    sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"\n"
        "   and, to keep it after a restart, the line\n"
        "    net.ipv4.ping_group_range = 0 2147483647\n"
        "   in a file under /etc/sysctl.d/.\n"
        "\n"
        "2. Allow this program to use raw sockets:\n"
        "    setcap cap_net_raw+ep ";
    text += programPath;
    text += '\n';
    return text;
}

std::string IcmpNotPermittedText() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return IcmpNotPermittedText(error ? std::string("linkprober") : self.string());
}

}  // namespace lp
