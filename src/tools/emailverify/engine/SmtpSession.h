#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/ReplyBound.h"
#include "core/Socket.h"
#include "tools/emailverify/engine/SmtpReply.h"
#include "tools/emailverify/engine/Transcript.h"

namespace lp::emailverify {

// One connection to a mail server: commands out, replies in, both shown in the transcript in Verbose mode.
class SmtpSession final {
public:
    SmtpSession(Socket& socket, Transcript& transcript, const CancelToken& cancel,
                std::chrono::milliseconds replyWait)
        : m_socket(socket), m_transcript(transcript), m_cancel(cancel) {
        m_limits.time = replyWait;
    }

    // Sends command and CR LF.
    bool Send(std::string_view command);
    // The next reply; nullopt when none came whole within the reply limits (closed, silent, flooding,
    // stopped), and for every reply after such a one. A reply cut at a bound is shown up to the cut, with
    // a note that names the bound.
    std::optional<SmtpReply> ReadReply();
    // Send, then read: whether the reply came and succeeded.
    bool Exchange(std::string_view command);

private:
    std::optional<SmtpReply> Failed(ReplyCut cut);

    Socket& m_socket;
    Transcript& m_transcript;
    const CancelToken& m_cancel;
    ReplyLimits m_limits;
    std::string m_received;  // bytes received and not yet part of a reply
    bool m_broken = false;   // a reply failed: nothing more is read
};

}  // namespace lp::emailverify
