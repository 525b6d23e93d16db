#include "support/DnsTcpResponder.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/Deadline.h"
#include "core/Socket.h"
#include "support/TcpListen.h"

namespace lp::test {
namespace {

// Reads exactly `count` octets into out; false when the stream ends or the server stops first.
bool ReadExactly(int fd, std::size_t count, std::string& out, const CancelToken& cancel) {
    while (out.size() < count) {
        if (WaitFor(fd, POLLIN, cancel, Deadline::Never()) != IoStatus::Ok) {
            return false;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    return true;
}

bool SendAll(int fd, const std::string& bytes, const CancelToken& cancel) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        if (WaitFor(fd, POLLOUT, cancel, Deadline::Never()) != IoStatus::Ok) {
            return false;
        }
        const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        sent += static_cast<std::size_t>(std::max<ssize_t>(put, 0));
    }
    return true;
}

// The message with its ID made relative to the query's, and its length prefix.
std::string Framed(const std::string& query, DnsBytes message) {
    if (query.size() >= 2 && message.size() >= 2) {
        const unsigned queryId =
            static_cast<unsigned char>(query[0]) << 8 | static_cast<unsigned char>(query[1]);
        const unsigned id = (queryId + (message[0] << 8 | message[1]) - 1) & 0xFFFF;
        message[0] = static_cast<std::uint8_t>(id >> 8);
        message[1] = static_cast<std::uint8_t>(id & 0xFF);
    }
    std::string framed{static_cast<char>(message.size() >> 8), static_cast<char>(message.size() & 0xFF)};
    return framed + AsString(message);
}

}  // namespace

DnsTcpResponder::DnsTcpResponder(std::string address, std::vector<DnsTcpStep> script, std::uint16_t port)
    : m_address(std::move(address)), m_script(std::move(script)), m_port(port) {}

testing::AssertionResult DnsTcpResponder::Start() {
    std::string error;
    m_listenFd = ListenTcp(m_address, m_port, error);
    if (m_listenFd < 0) {
        return testing::AssertionFailure() << error << " (TCP)";
    }
    m_thread = std::thread([this] { Serve(); });
    return testing::AssertionSuccess();
}

void DnsTcpResponder::Stop() {
    m_cancel.Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

void DnsTcpResponder::Serve() {
    while (WaitFor(m_listenFd, POLLIN, m_cancel, Deadline::Never()) == IoStatus::Ok) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_accepted;
        }
        m_changed.notify_all();
        Play(fd);
        ::close(fd);
    }
}

void DnsTcpResponder::Play(int fd) {
    std::string query;
    for (const DnsTcpStep& step : m_script) {
        switch (step.kind) {
            case DnsTcpStep::Kind::ReadQuery:
                if (!ReadQuery(fd, query)) {
                    return;
                }
                break;
            case DnsTcpStep::Kind::Reply:
                if (!SendAll(fd, Framed(query, step.bytes), m_cancel)) {
                    return;
                }
                break;
            case DnsTcpStep::Kind::Raw:
                if (!SendAll(fd, AsString(step.bytes), m_cancel)) {
                    return;
                }
                break;
            case DnsTcpStep::Kind::Close:
                return;
            case DnsTcpStep::Kind::Silent:
                (void)WaitFor(m_cancel.Fd(), POLLIN, m_cancel, Deadline::Never());
                return;
        }
    }
}

bool DnsTcpResponder::ReadQuery(int fd, std::string& query) {
    std::string prefix;
    query.clear();
    if (!ReadExactly(fd, 2, prefix, m_cancel) ||
        !ReadExactly(fd, static_cast<unsigned char>(prefix[0]) << 8 | static_cast<unsigned char>(prefix[1]),
                     query, m_cancel)) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queries.emplace_back(query.begin(), query.end());
    }
    m_changed.notify_all();
    return true;
}

std::size_t DnsTcpResponder::Accepted() const {
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

std::vector<DnsBytes> DnsTcpResponder::Queries() const {
    std::lock_guard lock(m_mutex);
    return m_queries;
}

bool DnsTcpResponder::WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_accepted >= count; });
}

}  // namespace lp::test
