#include "tools/emailverify/engine/SmtpSession.h"

#include <array>

#include "core/Deadline.h"

namespace lp::emailverify {

bool SmtpSession::Send(std::string_view command) {
    if (m_cancel.IsCancelled()) {
        return false;  // after a Stop nothing more is sent, nor shown as sent
    }
    const std::string line = std::string(command) + "\r\n";
    m_transcript.Sent(line);
    return m_socket.SendAll(line, m_cancel, Deadline::In(m_replyWait)) == IoStatus::Ok;
}

std::optional<SmtpReply> SmtpSession::ReadReply() {
    // One wait for the whole reply, so that a server sending a byte now and then cannot hold the run.
    const Deadline deadline = Deadline::In(m_replyWait);
    std::size_t shown = 0;
    while (true) {
        ReplyScan scan = ScanReply(m_received);
        for (; shown < scan.reply.lines.size(); ++shown) {
            m_transcript.Received(scan.reply.lines[shown]);
        }
        if (scan.status == ScanStatus::Complete) {
            m_received.erase(0, scan.used);
            return std::move(scan.reply);
        }
        if (scan.status == ScanStatus::TooLong) {
            return std::nullopt;
        }
        std::array<char, 4096> buffer{};
        std::size_t received = 0;
        if (m_socket.Receive(buffer.data(), buffer.size(), received, m_cancel, deadline) != IoStatus::Ok) {
            return std::nullopt;
        }
        m_received.append(buffer.data(), received);
    }
}

bool SmtpSession::Exchange(std::string_view command) {
    if (!Send(command)) {
        return false;
    }
    const auto reply = ReadReply();
    return reply && reply->Succeeded();
}

}  // namespace lp::emailverify
