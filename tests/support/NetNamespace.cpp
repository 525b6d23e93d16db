#include "support/NetNamespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lp::test {
namespace {

constexpr const char* kNetnsDir = "/run/netns";

testing::AssertionResult Check(const std::vector<std::string>& argv) {
    const CommandResult r = RunCommand(argv);
    if (r.Succeeded()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << r.Describe(argv);
}

// "lp<pid>-<n>-<label>" of a process that is gone.
bool IsStale(const std::string& name) {
    if (name.rfind("lp", 0) != 0) {
        return false;
    }
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + 2, &end, 10);
    return pid > 0 && *end == '-' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleNamespaces() {
    DIR* dir = ::opendir(kNetnsDir);
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsStale(entry->d_name)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const auto& name : stale) {
        RunCommand({"ip", "netns", "delete", name});
    }
}

}  // namespace

NetNamespace::NetNamespace(const std::string& label) {
    static std::atomic<int> counter{0};
    m_name = "lp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + label;
}

NetNamespace::~NetNamespace() {
    if (m_created) {
        RunCommand({"ip", "netns", "delete", m_name});
    }
}

testing::AssertionResult NetNamespace::Create() {
    RemoveStaleNamespaces();
    testing::AssertionResult added = Check({"ip", "netns", "add", m_name});
    if (!added) {
        return added;
    }
    m_created = true;
    testing::AssertionResult up = Check({"ip", "-n", m_name, "link", "set", "lo", "up"});
    if (!up) {
        return up;
    }
    // Without these, unprivileged ICMP sockets are refused and ICMP answers are rate-limited away.
    // icmp_ratemask=0 keeps icmp_send away from its per-host token bucket altogether: a router's
    // unreachable answer draws on that same bucket (through route.error_cost, which only the root
    // namespace can set), and icmp_ratelimit=0 empties it whenever a clock tick falls between the two
    // checks, which silences the router's unreachable answers to that host for a second.
    // ICMPv6 has a per-host limit of its own; without duplicate address detection an IPv6 address is
    // usable as soon as it is added (the ping_group_range above rules ICMPv6 sockets too).
    return Run({"sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647",
                "net.ipv4.ip_unprivileged_port_start=0", "net.ipv4.icmp_ratelimit=0",
                "net.ipv4.icmp_ratemask=0", "net.ipv4.icmp_msgs_per_sec=100000",
                "net.ipv4.icmp_msgs_burst=10000", "net.ipv6.icmp.ratelimit=0",
                "net.ipv6.conf.all.accept_dad=0", "net.ipv6.conf.default.accept_dad=0"});
}

bool NetNamespace::Exists() const {
    return ::access((std::string(kNetnsDir) + "/" + m_name).c_str(), F_OK) == 0;
}

std::vector<std::string> NetNamespace::Command(const std::vector<std::string>& argv) const {
    std::vector<std::string> full = {"ip", "netns", "exec", m_name};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

CommandResult NetNamespace::RunIn(const std::vector<std::string>& argv) const {
    return RunCommand(Command(argv));
}

testing::AssertionResult NetNamespace::Run(const std::vector<std::string>& argv) const {
    return Check(Command(argv));
}

testing::AssertionResult NetNamespace::SetSysctl(const std::string& key, const std::string& value) const {
    return Run({"sysctl", "-q", "-w", key + "=" + value});
}

testing::AssertionResult NetNamespace::AddAddress(const std::string& device, const std::string& cidr) const {
    return Check({"ip", "-n", m_name, "address", "add", cidr, "dev", device});
}

testing::AssertionResult NetNamespace::AddRoute(const std::string& destination,
                                                const std::string& via) const {
    return Check({"ip", "-n", m_name, "route", "add", destination, "via", via});
}

testing::AssertionResult CreateAll(std::initializer_list<NetNamespace*> hosts) {
    for (NetNamespace* host : hosts) {
        if (auto made = host->Create(); !made) {
            return made;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult FirstFailure(const std::vector<testing::AssertionResult>& steps) {
    for (const auto& step : steps) {
        if (!step) {
            return step;
        }
    }
    return testing::AssertionSuccess();
}

Ipv4 Address(const char* dotted) {
    return ParseDottedIpv4(dotted).value_or(0);
}

IpAddress IpOf(const char* text) {
    if (auto v6 = IpAddress::ParseV6(text)) {
        return *v6;
    }
    return IpAddress::FromV4(Address(text));
}

testing::AssertionResult ConnectVeth(const NetNamespace& a, const std::string& deviceA, const NetNamespace& b,
                                     const std::string& deviceB) {
    testing::AssertionResult made = Check({"ip", "link", "add", deviceA, "netns", a.Name(), "type", "veth",
                                           "peer", "name", deviceB, "netns", b.Name()});
    if (!made) {
        return made;
    }
    testing::AssertionResult upA = Check({"ip", "-n", a.Name(), "link", "set", deviceA, "up"});
    return upA ? Check({"ip", "-n", b.Name(), "link", "set", deviceB, "up"}) : upA;
}

namespace {

// snmp6 holds one "Name value" pair a line.
std::uint64_t Icmp6EchoRequestsSent() {
    std::ifstream snmp6("/proc/thread-self/net/snmp6");
    std::string name;
    std::uint64_t value = 0;
    while (snmp6 >> name >> value) {
        if (name == "Icmp6OutEchos") {
            return value;
        }
    }
    return 0;
}

std::uint64_t IcmpEchoRequestsSent() {
    // Two "Icmp:" lines, the field names and then their values; thread-self shows this thread's namespace.
    std::ifstream snmp("/proc/thread-self/net/snmp");
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && names.rfind("Icmp:", 0) != 0) {
    }
    std::getline(snmp, values);
    std::istringstream nameWords(names);
    std::istringstream valueWords(values);
    std::string name;
    std::string value;
    while (nameWords >> name && valueWords >> value) {
        if (name == "OutEchos") {
            return std::stoull(value);
        }
    }
    return 0;
}

}  // namespace

std::uint64_t EchoRequestsSent(const NetNamespace& ns) {
    const NetNamespaceScope scope(ns);
    if (!scope.Entered()) {
        return 0;
    }
    return IcmpEchoRequestsSent() + Icmp6EchoRequestsSent();
}

NetNamespaceScope::NetNamespaceScope(const NetNamespace& ns) {
    m_original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open((std::string(kNetnsDir) + "/" + ns.Name()).c_str(), O_RDONLY | O_CLOEXEC);
    m_entered = m_original >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        ::close(target);
    }
}

NetNamespaceScope::~NetNamespaceScope() {
    if (m_entered) {
        ::setns(m_original, CLONE_NEWNET);
    }
    if (m_original >= 0) {
        ::close(m_original);
    }
}

}  // namespace lp::test
