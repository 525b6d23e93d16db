#include "DelayedEchoResponder.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/Socket.h"

namespace lp::test {
namespace {

// The responder's own encoder: RFC 1071 sum, kept apart from the code under test.
std::uint16_t Sum(std::span<const std::uint8_t> b) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        sum += (i % 2 == 0) ? static_cast<std::uint32_t>(b[i]) << 8 : b[i];
    }
    while (sum > 0xFFFF) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

}  // namespace

DelayedEchoResponder::DelayedEchoResponder(const NetNamespace& host, std::chrono::milliseconds delay)
    : m_delay(delay) {
    const NetNamespaceScope scope(host);
    if (scope.Entered()) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    }
    if (m_fd >= 0) {
        m_thread = std::thread([this] { Run(); });
    }
}

DelayedEchoResponder::~DelayedEchoResponder() {
    m_stop.Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void DelayedEchoResponder::Run() {
    while (WaitFor(m_fd, POLLIN, m_stop, Deadline::Never()) == IoStatus::Ok) {
        AnswerOne();
    }
}

void DelayedEchoResponder::AnswerOne() {
    std::vector<std::uint8_t> packet(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        ::recvfrom(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 20) {
        return;
    }
    const std::size_t headerSize = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (static_cast<std::size_t>(n) < headerSize + 8 || packet[headerSize] != 8) {
        return;  // not an echo request (the raw socket also sees its own replies)
    }
    // The request turned into its reply in place: type 0, same identifier, sequence and data.
    const std::span<std::uint8_t> reply(packet.data() + headerSize, static_cast<std::size_t>(n) - headerSize);
    reply[0] = 0;
    reply[2] = 0;
    reply[3] = 0;
    const std::uint16_t sum = Sum(reply);
    reply[2] = static_cast<std::uint8_t>(sum >> 8);
    reply[3] = static_cast<std::uint8_t>(sum);
    if (SleepFor(Deadline::In(m_delay), m_stop)) {
        ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
}

}  // namespace lp::test
