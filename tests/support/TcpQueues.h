#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <optional>

namespace lp::test {

// What the kernel still holds for one end of a TCP connection of this thread's network namespace.
struct TcpQueues {
    std::uint64_t unacknowledged = 0;  // written by this end, not yet acknowledged by the peer
    std::uint64_t unread = 0;          // arrived at this end, not yet read by its program
};

// The queues of the socket whose own address is `local` and whose peer is `remote`; nothing when the
// kernel lists no such connection.
std::optional<TcpQueues> QueuesOf(const sockaddr_in& local, const sockaddr_in& remote);

}  // namespace lp::test
