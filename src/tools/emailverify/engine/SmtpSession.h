#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/Socket.h"
#include "tools/emailverify/engine/SmtpReply.h"
#include "tools/emailverify/engine/Transcript.h"

namespace lp::emailverify {

// One connection to a mail server: commands out, replies in, both shown in the transcript in Verbose mode.
class SmtpSession final {
public:
    SmtpSession(Socket& socket, Transcript& transcript, const CancelToken& cancel,
                std::chrono::milliseconds replyWait)
        : m_socket(socket), m_transcript(transcript), m_cancel(cancel), m_replyWait(replyWait) {}

    // Sends command and CR LF.
    bool Send(std::string_view command);
    // The next reply; nullopt when none came whole within the wait (closed, silent, flooding, stopped).
    std::optional<SmtpReply> ReadReply();
    // Send, then read: whether the reply came and succeeded.
    bool Exchange(std::string_view command);

private:
    Socket& m_socket;
    Transcript& m_transcript;
    const CancelToken& m_cancel;
    std::chrono::milliseconds m_replyWait;
    std::string m_received;  // bytes received and not yet part of a reply
};

}  // namespace lp::emailverify
