#include "tools/servicescan/engine/AddressProbe.h"

#include <poll.h>

#include <array>
#include <utility>

namespace lp::servicescan {

AddressProbe::AddressProbe(const IpAddress& address, const Options& options, const Sinks& sinks)
    : m_address(address),
      m_options(options),
      m_sinks(sinks),
      m_reply(ReplyLimits{.time = options.replyWait}) {
    if (options.service) {
        m_services.push_back(*options.service);
    } else {
        m_services.assign(kAllServices.begin(), kAllServices.end());
    }
}

short AddressProbe::Events() const noexcept {
    switch (m_state) {
        case State::Connecting:
        case State::Sending:
            return POLLOUT;
        case State::Reading:
            return POLLIN;
        case State::Done:
            break;
    }
    return 0;
}

bool AddressProbe::Begin() {
    return NextService();
}

bool AddressProbe::NextService() {
    m_socket.Close();
    m_probe.reset();
    // With the address's rounds used up no connect may wait any more, so the services left get none.
    if (m_next == m_services.size() || m_roundsLeft == 0) {
        m_state = State::Done;
        m_until = Deadline::Never();
        return true;
    }
    m_service = m_services[m_next++];
    return StartService();
}

bool AddressProbe::StartService() {
    if (m_sinks.checking) {
        m_sinks.checking({m_address, m_service, m_options.port});
    }
    m_socket = Socket::Tcp(m_address.GetFamily());
    if (!m_socket.IsOpen()) {
        m_state = State::Done;
        return false;
    }
    switch (m_socket.StartConnect(m_address, m_options.port)) {
        case IoStatus::Ok:
            return OnConnected();
        case IoStatus::WouldBlock:
            m_state = State::Connecting;
            m_until = Deadline::In(kRound);
            return true;
        default:
            return NextService();
    }
}

bool AddressProbe::OnReady() {
    switch (m_state) {
        case State::Connecting:
            return m_socket.FinishConnect() == IoStatus::Ok ? OnConnected() : NextService();
        case State::Sending:
            return SendPending();
        case State::Reading:
            return ReadWaiting();
        case State::Done:
            break;
    }
    return true;
}

bool AddressProbe::OnTimeout() {
    switch (m_state) {
        case State::Connecting:
            if (--m_roundsLeft == 0) {
                return NextService();
            }
            m_until = Deadline::In(kRound);
            return true;
        case State::Sending:
            return Finish(false);  // a peer that takes nothing for the whole read time
        case State::Reading:
            return LineDone();
        case State::Done:
            break;
    }
    return true;
}

bool AddressProbe::OnConnected() {
    // A connect to a port of this host where nothing listens may meet itself: no connection.
    if (m_socket.ConnectedToItself()) {
        return NextService();
    }
    // Only the dialogue of the probe that runs now goes into a row.
    m_log.clear();
    m_logCut = false;
    m_probe = MakeProbe(m_service);
    m_reply.Begin();  // a greeting; the reply to a command begins once the command has gone out
    return Apply(m_probe->Start());
}

bool AddressProbe::Apply(const ProbeStep& step) {
    m_afterSend = step.recognised;
    if (!step.send.empty()) {
        AppendLog(step.send);
        m_pending = step.send;
        m_state = State::Sending;
        m_until = Deadline::In(m_options.replyWait);
        return SendPending();
    }
    if (m_afterSend) {
        return Finish(*m_afterSend);
    }
    WaitRead();
    return true;
}

bool AddressProbe::SendPending() {
    while (!m_pending.empty()) {
        std::size_t sent = 0;
        const IoStatus status = m_socket.TrySend(m_pending, sent);
        if (status == IoStatus::WouldBlock) {
            return true;
        }
        if (status != IoStatus::Ok) {
            return Finish(false);  // a failed send: the probe fails, no row
        }
        m_pending.erase(0, sent);
    }
    if (m_afterSend) {
        return Finish(*m_afterSend);
    }
    m_reply.Begin();
    WaitRead();
    return true;
}

void AddressProbe::WaitRead() {
    // Each reply line is judged on its own bytes alone; all the lines of a reply share its one deadline.
    m_reader.Reset();
    m_state = State::Reading;
    m_until = m_reply.Until();
}

bool AddressProbe::ReadWaiting() {
    // A server that keeps sending keeps the descriptor ready, so the deadline is looked at here too.
    if (m_reply.Until().Expired()) {
        return LineDone();
    }
    std::array<char, kLineLimit> waiting{};
    std::size_t seen = 0;
    const IoStatus peeked = m_socket.TryPeek(waiting.data(), m_reader.Room(), seen);
    if (peeked == IoStatus::WouldBlock) {
        return true;
    }
    if (peeked != IoStatus::Ok || seen == 0) {
        return LineDone();  // closed by the peer, or reset: the line is what was gathered
    }
    const std::size_t take = m_reader.Take(std::string_view(waiting.data(), seen));
    std::size_t taken = 0;
    if (m_socket.TryReceive(waiting.data(), take, taken) != IoStatus::Ok || taken != take) {
        return LineDone();
    }
    if (m_reader.Complete()) {
        return LineDone();
    }
    return true;
}

bool AddressProbe::LineDone() {
    const std::string& line = m_reader.Line();
    AppendLog(line);
    if (line.empty() || m_reply.Take(line.size()) != ReplyCut::None) {
        return Finish(false);
    }
    const ProbeStep step = m_probe->OnLine(line);
    // A reply that would go on past its lines or its time is cut there: not a dialogue that succeeded.
    if (step.send.empty() && !step.recognised && m_reply.Further() != ReplyCut::None) {
        return Finish(false);
    }
    return Apply(step);
}

void AddressProbe::AppendLog(std::string_view text) {
    if (m_logCut) {
        return;
    }
    if (text.size() <= kLogLimit - m_log.size()) {
        m_log += text;
        return;
    }
    m_log += text.substr(0, kLogLimit - m_log.size());
    m_log += "[The log was cut at " + std::to_string(kLogLimit) + " bytes.]";
    m_logCut = true;
}

bool AddressProbe::Finish(bool recognised) {
    if (recognised) {
        m_rows.push_back({m_address, {}, m_service, m_log});
    }
    return NextService();
}

}  // namespace lp::servicescan
