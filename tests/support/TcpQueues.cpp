#include "support/TcpQueues.h"

#include <arpa/inet.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace lp::test {
namespace {

// The kernel lists an IPv4 end as the address word in memory order and the port in host order, in hex.
std::string Listed(const sockaddr_in& end) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(end.sin_addr.s_addr),
                  static_cast<unsigned>(ntohs(end.sin_port)));
    return text;
}

}  // namespace

std::optional<TcpQueues> QueuesOf(const sockaddr_in& local, const sockaddr_in& remote) {
    // thread-self: the namespace of the calling thread, which a test may have moved.
    std::ifstream table("/proc/thread-self/net/tcp");
    const std::string wantedLocal = Listed(local);
    const std::string wantedRemote = Listed(remote);
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, own, peer, state, queues;
        fields >> slot >> own >> peer >> state >> queues;
        const auto colon = queues.find(':');
        if (own != wantedLocal || peer != wantedRemote || colon == std::string::npos) {
            continue;
        }
        return TcpQueues{std::stoull(queues.substr(0, colon), nullptr, 16),
                         std::stoull(queues.substr(colon + 1), nullptr, 16)};
    }
    return std::nullopt;
}

}  // namespace lp::test
