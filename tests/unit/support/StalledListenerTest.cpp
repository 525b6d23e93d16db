#include "support/StalledListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace lp::test {
namespace {

constexpr const char* kAddress = "127.0.200.4";

TEST(StalledListener, ConnectNeitherCompletesNorFails) {
    StalledListener listener(kAddress);
    ASSERT_TRUE(listener.Start());

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(listener.Port());
    ::inet_pton(AF_INET, kAddress, &sa.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), -1);
    ASSERT_EQ(errno, EINPROGRESS);
    EXPECT_EQ(listener.HangingConnects(), 1) << "the listener's own filler connection is not counted";

    // Longer than the first SYN retransmission (1 s), so a retry does not get through either.
    pollfd p{fd, POLLOUT, 0};
    EXPECT_EQ(::poll(&p, 1, 1500), 0) << "connect ended with revents " << p.revents;
    ::close(fd);
    EXPECT_EQ(listener.HangingConnects(), 0);
}

}  // namespace
}  // namespace lp::test
