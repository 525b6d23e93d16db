#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lp::test {

// Root without CAP_NET_RAW in its effective set, for the calling thread and the threads it starts while
// this lives: with datagram sockets refused too, such a thread has no way to send ICMP.
class RawSocketsDenied final {
public:
    RawSocketsDenied() {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~RawSocketsDenied() { ::syscall(SYS_capset, &m_header, m_saved); }
    RawSocketsDenied(const RawSocketsDenied&) = delete;
    RawSocketsDenied& operator=(const RawSocketsDenied&) = delete;
    bool Ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

}  // namespace lp::test
