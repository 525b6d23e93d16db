#include "tools/emailverify/engine/SmtpSession.h"

#include <array>

#include "core/Deadline.h"
#include "core/ReplyBound.h"

namespace lp::emailverify {

bool SmtpSession::Send(std::string_view command) {
    if (m_cancel.IsCancelled()) {
        return false;  // after a Stop nothing more is sent, nor shown as sent
    }
    const std::string line = std::string(command) + "\r\n";
    m_transcript.Sent(line);
    return m_socket.SendAll(line, m_cancel, Deadline::In(m_limits.time)) == IoStatus::Ok;
}

std::optional<SmtpReply> SmtpSession::ReadReply() {
    if (m_broken) {
        return std::nullopt;
    }
    // One deadline for the whole reply, so that a server sending a line now and then cannot hold the run.
    ReplyBound bound(m_limits);
    bound.Begin();
    std::size_t shown = 0;
    while (true) {
        ReplyScan scan = ScanReply(m_received, m_limits);
        for (; shown < scan.reply.lines.size(); ++shown) {
            m_transcript.Received(scan.reply.lines[shown]);
        }
        if (scan.status == ScanStatus::Complete) {
            m_received.erase(0, scan.used);
            return std::move(scan.reply);
        }
        if (scan.status == ScanStatus::Cut) {
            return Failed(scan.cut);
        }
        // Nothing of the reply yet is silence, not a cut.
        const bool begun = !m_received.empty();
        // A receive past the deadline still takes what is ready, so a server that keeps sending is cut here.
        if (bound.Until().Expired()) {
            return Failed(begun ? ReplyCut::Time : ReplyCut::None);
        }
        std::array<char, 4096> buffer{};
        std::size_t received = 0;
        const IoStatus status =
            m_socket.Receive(buffer.data(), buffer.size(), received, m_cancel, bound.Until());
        if (status != IoStatus::Ok) {
            return Failed(!begun || m_cancel.IsCancelled() ? ReplyCut::None
                          : status == IoStatus::TimedOut   ? ReplyCut::Time
                                                           : ReplyCut::Closed);
        }
        m_received.append(buffer.data(), received);
    }
}

std::optional<SmtpReply> SmtpSession::Failed(ReplyCut cut) {
    // What came of the failed reply has been shown; the rest of it may still be on its way, and nothing
    // after it could be told from it: no later reply is read on this connection, so none is shown twice or
    // taken for the answer to another command.
    m_received.clear();
    m_broken = true;
    if (m_transcript.Verbose() && cut != ReplyCut::None) {
        m_transcript.Say(ReplyCutNote(cut, m_limits));
    }
    return std::nullopt;
}

bool SmtpSession::Exchange(std::string_view command) {
    if (!Send(command)) {
        return false;
    }
    const auto reply = ReadReply();
    return reply && reply->Succeeded();
}

}  // namespace lp::emailverify
