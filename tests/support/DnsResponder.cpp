#include "support/DnsResponder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Ipv4.h"

namespace lp::test {

DnsResponder::DnsResponder(std::string address, std::vector<DnsResponderStep> steps, std::uint16_t port)
    : m_address(std::move(address)), m_steps(std::move(steps)), m_port(port) {}

testing::AssertionResult DnsResponder::Start() {
    const auto address = ParseDottedIpv4(m_address);
    if (!address) {
        return testing::AssertionFailure() << "bad address " << m_address;
    }
    m_socket = Socket::Udp();
    if (!m_socket.IsOpen() || m_socket.Bind(*address, m_port) != IoStatus::Ok) {
        return testing::AssertionFailure()
               << "cannot bind UDP " << m_address << ":" << m_port << ": " << ErrorText(m_socket.LastError());
    }
    m_thread = std::thread([this] { Serve(); });
    return testing::AssertionSuccess();
}

void DnsResponder::Stop() {
    m_cancel.Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_socket.Close();
}

void DnsResponder::Serve() {
    std::array<char, 65536> buffer{};
    for (;;) {
        std::size_t size = 0;
        Ipv4 from = 0;
        std::uint16_t fromPort = 0;
        if (m_socket.ReceiveFrom(buffer.data(), buffer.size(), size, from, fromPort, m_cancel) !=
            IoStatus::Ok) {
            return;
        }
        std::size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            index = m_queries.size();
            m_queries.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        }
        m_changed.notify_all();
        if (m_steps.empty()) {
            continue;
        }
        const DnsResponderStep& step = m_steps[std::min(index, m_steps.size() - 1)];
        for (const DnsBytes& reply : step.replies) {
            m_socket.SendTo(AsString(reply), from, fromPort);
        }
    }
}

std::vector<DnsBytes> DnsResponder::Queries() const {
    std::lock_guard lock(m_mutex);
    return m_queries;
}

bool DnsResponder::WaitForQueries(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_queries.size() >= count; });
}

}  // namespace lp::test
