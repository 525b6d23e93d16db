#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Socket.h"
#include "support/ScriptedConnection.h"
#include "support/TcpListen.h"
#include "support/TcpQueues.h"

namespace lp::test {

ScriptedServer::ScriptedServer(std::string address, std::vector<Script> scripts, std::uint16_t port)
    : m_address(std::move(address)), m_scripts(std::move(scripts)), m_port(port) {
    if (m_scripts.empty()) {
        m_scripts.emplace_back();
    }
}

testing::AssertionResult ScriptedServer::Start() {
    std::string error;
    m_listenFd = ListenTcp(m_address, m_port, error);
    if (m_listenFd < 0) {
        return testing::AssertionFailure() << error;
    }
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return testing::AssertionSuccess();
}

void ScriptedServer::Stop() {
    m_cancel.Cancel();
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (auto& t : m_connectionThreads) {
        t.join();
    }
    m_connectionThreads.clear();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

void ScriptedServer::AcceptLoop() {
    while (WaitFor(m_listenFd, POLLIN, m_cancel, Deadline::Never()) == IoStatus::Ok) {
        Record record;
        socklen_t length = sizeof record.client;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&record.client), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        length = sizeof record.server;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&record.server), &length);
        std::size_t index;
        {
            std::lock_guard lock(m_mutex);
            index = m_records.size();
            m_records.push_back(record);
        }
        m_changed.notify_all();
        m_connectionThreads.emplace_back([this, fd, index] { Serve(fd, index); });
    }
}

void ScriptedServer::Serve(int fd, std::size_t index) {
    ScriptedConnection connection(
        fd, m_cancel,
        [this, index](std::string_view data) {
            {
                std::lock_guard lock(m_mutex);
                m_records[index].received.append(data);
            }
            m_changed.notify_all();
        },
        [this, index](std::string_view data) {
            std::lock_guard lock(m_mutex);
            m_records[index].sent += data.size();
        });
    connection.Run(m_scripts[std::min(index, m_scripts.size() - 1)]);
    {
        std::lock_guard lock(m_mutex);
        m_records[index].finished = true;
    }
    m_changed.notify_all();
}

std::size_t ScriptedServer::Accepted() const {
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

std::string ScriptedServer::Received(std::size_t connection) const {
    std::lock_guard lock(m_mutex);
    return connection < m_records.size() ? m_records[connection].received : std::string();
}

std::size_t ScriptedServer::Sent(std::size_t connection) const {
    std::lock_guard lock(m_mutex);
    return connection < m_records.size() ? m_records[connection].sent : 0;
}

bool ScriptedServer::ClientHasRead(std::size_t connection) const {
    sockaddr_in server{};
    sockaddr_in client{};
    {
        std::lock_guard lock(m_mutex);
        if (connection >= m_records.size()) {
            return false;
        }
        server = m_records[connection].server;
        client = m_records[connection].client;
    }
    const std::optional<TcpQueues> ours = QueuesOf(server, client);
    const std::optional<TcpQueues> theirs = QueuesOf(client, server);
    return ours && theirs && ours->unacknowledged == 0 && theirs->unread == 0;
}

bool ScriptedServer::WaitForFinished(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        std::size_t finished = 0;
        for (const auto& r : m_records) {
            finished += r.finished ? 1 : 0;
        }
        return finished >= count;
    });
}

}  // namespace lp::test
