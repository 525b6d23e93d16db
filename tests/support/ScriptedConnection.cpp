#include "support/ScriptedConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "core/Socket.h"

namespace lp::test {
namespace {

// How long a closing server waits for the client to close too before it closes anyway.
constexpr std::chrono::milliseconds kCloseWait{5000};

}  // namespace

ScriptedConnection::~ScriptedConnection() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void ScriptedConnection::Run(const Script& script) {
    for (const Step& step : script) {
        if (!Do(step)) {
            break;
        }
    }
    if (m_fd >= 0) {
        CloseGracefully();
    }
}

bool ScriptedConnection::Do(const Step& step) {
    switch (step.kind) {
        case Step::Kind::Send:
            return SendAll(step.bytes);
        case Step::Kind::SendSlowly:
            return SendSlowly(step);
        case Step::Kind::Sleep:
            return SleepFor(Deadline::In(step.delay), m_cancel);
        case Step::Kind::ExpectLine:
            return ExpectLine();
        case Step::Kind::Read:
            return Read(step.count);
        case Step::Kind::Close:
            CloseGracefully();
            return false;
        case Step::Kind::Abort:
            Abort();
            return false;
        case Step::Kind::Silent:
            Silent();
            return false;
        case Step::Kind::Flood:
            return Flood(step.bytes);
        case Step::Kind::Trickle:
            return Trickle(step);
    }
    return false;
}

bool ScriptedConnection::ReadMore(Deadline deadline) {
    if (m_ended || WaitFor(m_fd, POLLIN, m_cancel, deadline) != IoStatus::Ok) {
        return false;
    }
    char buffer[4096];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        const std::string_view data(buffer, static_cast<std::size_t>(n));
        m_pending.append(data);
        m_record(data);
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    m_ended = true;  // end of stream, or a reset
    return false;
}

std::string ScriptedConnection::Take(std::size_t count) {
    std::string taken = m_pending.substr(0, count);
    m_pending.erase(0, taken.size());
    return taken;
}

// A client that leaves early does not end the script: what it sent is recorded, and the following
// sends find out whether it still reads.
bool ScriptedConnection::ExpectLine() {
    while (m_pending.find('\n') == std::string::npos && ReadMore(Deadline::Never())) {
    }
    if (m_cancel.IsCancelled()) {
        return false;
    }
    const auto lf = m_pending.find('\n');
    Take(lf == std::string::npos ? m_pending.size() : lf + 1);
    return true;
}

bool ScriptedConnection::Read(std::size_t count) {
    while (m_pending.size() < count && ReadMore(Deadline::Never())) {
    }
    Take(count);
    return !m_cancel.IsCancelled();
}

bool ScriptedConnection::SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (WaitFor(m_fd, POLLOUT, m_cancel, Deadline::Never()) != IoStatus::Ok) {
            return false;
        }
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (n > 0) {
            m_sent(bytes.substr(0, static_cast<std::size_t>(n)));
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    return true;
}

bool ScriptedConnection::SendSlowly(const Step& step) {
    for (char c : step.bytes) {
        if (!SendAll(std::string_view(&c, 1)) || !SleepFor(Deadline::In(step.delay), m_cancel)) {
            return false;
        }
    }
    return true;
}

bool ScriptedConnection::Flood(std::string_view bytes) {
    while (!bytes.empty() && SendAll(bytes)) {
    }
    return false;
}

bool ScriptedConnection::Trickle(const Step& step) {
    while (!step.bytes.empty() && SendAll(step.bytes) && SleepFor(Deadline::In(step.delay), m_cancel)) {
    }
    return false;
}

// Closing with unread bytes would send a reset and could destroy what the client has not read yet,
// so the server half-closes, takes what is still coming, and closes once the client has.
void ScriptedConnection::CloseGracefully() {
    ::shutdown(m_fd, SHUT_WR);
    while (ReadMore(Deadline::In(kCloseWait))) {
    }
    ::close(m_fd);
    m_fd = -1;
}

void ScriptedConnection::Abort() {
    const linger reset{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(m_fd);
    m_fd = -1;
}

void ScriptedConnection::Silent() {
    while (ReadMore(Deadline::Never())) {
    }
    (void)SleepFor(Deadline::Never(), m_cancel);  // silent until the server stops; nothing else to do
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace lp::test
