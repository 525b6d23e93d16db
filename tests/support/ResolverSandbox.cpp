#include "support/ResolverSandbox.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/TempDir.h"

namespace lp::test {
namespace {

constexpr const char* kHosts = "/etc/hosts";
constexpr const char* kResolvConf = "/etc/resolv.conf";

testing::AssertionResult Failed(const std::string& what) {
    return testing::AssertionFailure() << what << ": " << std::strerror(errno);
}

testing::AssertionResult RaiseLoopback() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failed("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    testing::AssertionResult result = testing::AssertionSuccess();
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        result = Failed("reading the loopback's flags");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            result = Failed("raising the loopback");
        }
    }
    ::close(fd);
    return result;
}

testing::AssertionResult Bind(const std::string& file, const char* target) {
    if (::mount(file.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
        return Failed(std::string("binding over ") + target);
    }
    return testing::AssertionSuccess();
}

// Written in place, never replaced: the bind mounts hold the files' inodes.
testing::AssertionResult Rewrite(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? testing::AssertionSuccess() : testing::AssertionFailure() << "cannot write " << path;
}

testing::AssertionResult EnterNow(const TempDir& dir) {
    if (!dir.Ok() || !dir.Write("hosts", "") || !dir.Write("resolv.conf", "nameserver 127.0.0.1\n")) {
        return testing::AssertionFailure() << "cannot write the resolver files";
    }
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return Failed("new network and mount namespaces (root needed)");
    }
    // A private tree first, or the bind mounts could spread to the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Failed("making the mount tree private");
    }
    testing::AssertionResult bound = Bind(dir.File("hosts"), kHosts);
    if (bound) {
        bound = Bind(dir.File("resolv.conf"), kResolvConf);
    }
    return bound ? RaiseLoopback() : bound;
}

struct Sandbox {
    Sandbox() : entered(EnterNow(dir)) {}
    TempDir dir;  // its files stay mounted until the process ends
    testing::AssertionResult entered;
};

Sandbox& TheSandbox() {
    static Sandbox sandbox;
    return sandbox;
}

}  // namespace

testing::AssertionResult ResolverSandbox::Enter() {
    return TheSandbox().entered;
}

testing::AssertionResult ResolverSandbox::SetHosts(const std::string& text) {
    Sandbox& sandbox = TheSandbox();
    return sandbox.entered ? Rewrite(sandbox.dir.File("hosts"), text) : sandbox.entered;
}

testing::AssertionResult ResolverSandbox::SetResolvConf(const std::string& text) {
    Sandbox& sandbox = TheSandbox();
    return sandbox.entered ? Rewrite(sandbox.dir.File("resolv.conf"), text) : sandbox.entered;
}

}  // namespace lp::test
