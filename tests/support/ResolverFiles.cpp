#include "support/ResolverFiles.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace lp::test {
namespace {

constexpr const char* kHosts = "/etc/hosts";
constexpr const char* kResolvConf = "/etc/resolv.conf";

testing::AssertionResult Failed(const char* what) {
    return testing::AssertionFailure() << what << ": " << std::strerror(errno);
}

}  // namespace

ResolverFiles::ResolverFiles(const std::string& hosts) {
    if (!m_dir.Ok() || !m_dir.Write("hosts", hosts) ||
        !m_dir.Write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n")) {
        m_ready = testing::AssertionFailure() << "cannot write the resolver files";
        return;
    }
    // Only this thread's view changes; mounts made here never reach the machine's namespace.
    if (::unshare(CLONE_NEWNS) != 0) {
        m_ready = Failed("unshare(CLONE_NEWNS)");
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_ready = Failed("making / private");
        return;
    }
    m_ready = Bind(m_dir.File("hosts"), kHosts);
    if (m_ready) {
        m_ready = Bind(m_dir.File("resolv.conf"), kResolvConf);
    }
}

ResolverFiles::~ResolverFiles() {
    if (m_bound == 2) {
        ::umount2(kResolvConf, MNT_DETACH);
    }
    if (m_bound >= 1) {
        ::umount2(kHosts, MNT_DETACH);
    }
}

testing::AssertionResult ResolverFiles::Bind(const std::string& file, const char* target) {
    if (::mount(file.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
        return Failed(target);
    }
    ++m_bound;
    return testing::AssertionSuccess();
}

}  // namespace lp::test
