#include "support/ListenerProbe.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProcessGroup.h"

namespace lp::test {
namespace {

constexpr const char* kTcpListen = "0A";       // TCP_LISTEN in /proc/net/tcp
constexpr const char* kUdpUnconnected = "07";  // TCP_CLOSE: a bound, unconnected UDP socket

// The address as the kernel prints it in /proc/net/{tcp,udp}{,6}: each 32-bit word of the address as it
// lies in memory, in hexadecimal; one word for IPv4, four for IPv6. Empty for no address.
std::vector<std::uint32_t> ProcWords(const std::string& address) {
    std::uint32_t words[4] = {};
    const bool v6 = address.find(':') != std::string::npos;
    if (::inet_pton(v6 ? AF_INET6 : AF_INET, address.c_str(), words) != 1) {
        return {};
    }
    return std::vector<std::uint32_t>(words, words + (v6 ? 4 : 1));
}

std::vector<std::uint32_t> ParseProcWords(const std::string& hex) {
    std::vector<std::uint32_t> words;
    for (std::size_t at = 0; at + 8 <= hex.size(); at += 8) {
        words.push_back(static_cast<std::uint32_t>(std::strtoul(hex.substr(at, 8).c_str(), nullptr, 16)));
    }
    return words;
}

// Inodes of the sockets bound to the endpoint, from /proc/PID/net/{tcp,udp} or their IPv6 tables.
std::set<unsigned long> BoundInodes(pid_t pid, const Endpoint& endpoint) {
    std::set<unsigned long> inodes;
    const std::vector<std::uint32_t> wanted = ProcWords(endpoint.address);
    if (wanted.empty()) {
        return inodes;
    }
    const std::vector<std::uint32_t> any(wanted.size(), 0);
    const bool tcp = endpoint.transport == Transport::Tcp;
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/" + (tcp ? "tcp" : "udp") +
                        (wanted.size() == 4 ? "6" : ""));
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
        const std::vector<std::uint32_t> address = ParseProcWords(local.substr(0, colon));
        const auto port = std::strtoul(local.substr(colon + 1).c_str(), nullptr, 16);
        if (port == endpoint.port && (address == wanted || address == any)) {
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
