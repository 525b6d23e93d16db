#include "IsolatedResolver.h"

#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace lp::test {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

std::string Failed(const char* what) {
    return std::string(what) + ": " + ErrorText(errno);
}

std::string BringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        error = Failed("reading loopback flags");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            error = Failed("raising loopback");
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return error;
}

std::string EnterIsolation(const std::string& resolvConf) {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        return Failed("new network and mount namespaces (root needed)");
    }
    // A private tree first, or the bind mount below could spread to the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Failed("making the mount tree private");
    }
    if (::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        return Failed("mounting a test resolv.conf");
    }
    return BringLoopbackUp();
}

}  // namespace

std::string RunWithIsolatedResolver(const std::function<void()>& body) {
    char folder[] = "/tmp/lp-resolver-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return Failed("temporary folder");
    }
    const std::string resolvConf = std::string(folder) + "/resolv.conf";
    std::ofstream(resolvConf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:1\n";
    std::string why;
    std::thread isolated([&] {
        why = EnterIsolation(resolvConf);
        if (why.empty()) {
            body();
        }
    });
    isolated.join();
    ::unlink(resolvConf.c_str());
    ::rmdir(folder);
    return why;
}

NxDomainResponder::NxDomainResponder(bool hold) : m_socket(Socket::Udp()), m_hold(hold) {
    if (m_socket.Bind(kLoopback, 53) != IoStatus::Ok) {
        m_socket.Close();
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

NxDomainResponder::~NxDomainResponder() {
    m_stop.Cancel();
    Release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void NxDomainResponder::Release() {
    {
        const std::lock_guard lock(m_mutex);
        m_hold = false;
    }
    m_released.notify_all();
}

bool NxDomainResponder::WaitUnlessHeld() {
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return !m_hold; });
    return !m_stop.IsCancelled();
}

void NxDomainResponder::Run() {
    char query[512];
    std::size_t size = 0;
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    while (m_socket.ReceiveFrom(query, sizeof query, size, from, fromPort, m_stop) == IoStatus::Ok) {
        if (size < 12) {
            continue;
        }
        ++m_queries;
        if (!WaitUnlessHeld()) {
            return;
        }
        // The query itself, turned into a reply (QR) with recursion available and RCODE 3 (RFC 1035 4.1.1).
        std::string reply(query, size);
        reply[2] = static_cast<char>(reply[2] | 0x80);
        reply[3] = static_cast<char>(0x83);
        (void)m_socket.SendTo(reply, from, fromPort);  // a lost reply is silence, which the client retries
    }
}

}  // namespace lp::test
