#include "support/UdpResponder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/IpAddress.h"

namespace lp::test {

UdpResponder::UdpResponder(std::string address, std::uint16_t port,
                           std::vector<std::vector<std::string>> replies, Rewrite rewrite)
    : m_address(std::move(address)),
      m_port(port),
      m_replies(std::move(replies)),
      m_rewrite(std::move(rewrite)) {}

testing::AssertionResult UdpResponder::Start() {
    const auto address = IpAddress::ParseAny(m_address);
    if (!address) {
        return testing::AssertionFailure() << "bad address " << m_address;
    }
    m_socket = Socket::Udp(address->GetFamily());
    if (!m_socket.IsOpen() || m_socket.Bind(*address, m_port) != IoStatus::Ok) {
        return testing::AssertionFailure()
               << "cannot bind UDP " << m_address << ":" << m_port << ": " << ErrorText(m_socket.LastError());
    }
    m_thread = std::thread([this] { Serve(); });
    return testing::AssertionSuccess();
}

void UdpResponder::Stop() {
    m_cancel.Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_socket.Close();
}

void UdpResponder::Serve() {
    std::array<char, 65536> buffer{};
    for (;;) {
        std::size_t size = 0;
        IpAddress from;
        std::uint16_t fromPort = 0;
        if (m_socket.ReceiveFrom(buffer.data(), buffer.size(), size, from, fromPort, m_cancel) !=
            IoStatus::Ok) {
            return;
        }
        std::size_t index = 0;
        const std::string request(buffer.data(), size);
        {
            std::lock_guard lock(m_mutex);
            index = m_received.size();
            m_received.push_back({request, Clock::now()});
        }
        m_changed.notify_all();
        if (m_replies.empty()) {
            continue;
        }
        for (const std::string& reply : m_replies[std::min(index, m_replies.size() - 1)]) {
            // A reply that cannot be sent reads as silence, which the tests stage anyway.
            (void)m_socket.SendTo(m_rewrite ? m_rewrite(request, reply) : reply, from, fromPort);
        }
    }
}

std::vector<UdpResponder::Datagram> UdpResponder::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool UdpResponder::WaitForDatagrams(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

}  // namespace lp::test
