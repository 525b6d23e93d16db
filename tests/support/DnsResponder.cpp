#include "support/DnsResponder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Ipv4.h"

namespace lp::test {
namespace {

// The reply with its ID made relative to the query's (see DnsResponderStep).
std::string Answering(const DnsBytes& query, DnsBytes reply) {
    if (query.size() >= 2 && reply.size() >= 2) {
        const unsigned queryId = query[0] << 8 | query[1];
        const unsigned builtId = reply[0] << 8 | reply[1];
        const unsigned id = (queryId + builtId - 1) & 0xFFFF;
        reply[0] = static_cast<std::uint8_t>(id >> 8);
        reply[1] = static_cast<std::uint8_t>(id & 0xFF);
    }
    return AsString(reply);
}

}  // namespace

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
        const DnsBytes query(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
        {
            std::lock_guard lock(m_mutex);
            index = m_queries.size();
            m_queries.push_back(query);
        }
        m_changed.notify_all();
        if (m_steps.empty()) {
            continue;
        }
        const DnsResponderStep& step = m_steps[std::min(index, m_steps.size() - 1)];
        for (const DnsBytes& reply : step.replies) {
            m_socket.SendTo(Answering(query, reply), from, fromPort);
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
