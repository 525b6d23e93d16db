#include "support/ListenerProbe.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/ProcessGroup.h"

namespace lp::test {
namespace {

constexpr const char* kTcpListen = "0A";       // TCP_LISTEN in /proc/net/tcp
constexpr const char* kUdpUnconnected = "07";  // TCP_CLOSE: a bound, unconnected UDP socket

// Inodes of the sockets bound to the endpoint, from /proc/PID/net/{tcp,udp}.
std::set<unsigned long> BoundInodes(pid_t pid, const Endpoint& endpoint) {
    std::set<unsigned long> inodes;
    in_addr wanted{};
    if (::inet_pton(AF_INET, endpoint.address.c_str(), &wanted) != 1) {
        return inodes;
    }
    const bool tcp = endpoint.transport == Transport::Tcp;
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/" + (tcp ? "tcp" : "udp"));
    std::string line;
    std::getline(table, line);  // header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
            inode;
        const auto colon = local.find(':');
        if (!fields || colon == std::string::npos || state != (tcp ? kTcpListen : kUdpUnconnected)) {
            continue;
        }
        // The kernel prints the address as the raw 32-bit word in memory, so it compares with s_addr.
        const auto address =
            static_cast<std::uint32_t>(std::strtoul(local.substr(0, colon).c_str(), nullptr, 16));
        const auto port = std::strtoul(local.substr(colon + 1).c_str(), nullptr, 16);
        if (port == endpoint.port && (address == wanted.s_addr || address == 0)) {
            inodes.insert(inode);
        }
    }
    return inodes;
}

bool HoldsAny(const std::string& pid, const std::set<unsigned long>& inodes) {
    const std::string fdDir = "/proc/" + pid + "/fd";
    DIR* dir = ::opendir(fdDir.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        char target[64];
        const std::string link = fdDir + "/" + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) {
            continue;
        }
        const std::string text(target, static_cast<std::size_t>(n));
        if (text.rfind("socket:[", 0) == 0 &&
            inodes.count(std::strtoul(text.c_str() + 8, nullptr, 10)) != 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool IsBoundByGroup(pid_t group, const Endpoint& endpoint) {
    const std::set<unsigned long> inodes = BoundInodes(group, endpoint);
    if (inodes.empty()) {
        return false;
    }
    for (const pid_t pid : GroupMembers(group)) {
        if (HoldsAny(std::to_string(pid), inodes)) {
            return true;
        }
    }
    return false;
}

}  // namespace lp::test
