#pragma once

#include <optional>
#include <string>

#include "tools/emailverify/engine/EmailAddress.h"
#include "tools/emailverify/engine/SmtpSession.h"
#include "tools/emailverify/engine/Transcript.h"

namespace lp::emailverify {

struct DialogueOptions {
    EmailAddress address;
    std::string typed;  // the address as typed, for the messages
    bool useVrfy = false;
};

// The steps whose failure ends a dialogue before the address is accepted.
enum class SmtpStep { Greeting, Helo, MailFrom, RcptTo };

// Why a mail server that was reached did not accept the address.
struct Refusal {
    SmtpStep step = SmtpStep::Greeting;
    // The reply that refused, on one line and safe to show; nullopt when none came (silence, a close, a
    // reply past its bounds).
    std::optional<std::string> reply;
};

struct DialogueResult {
    bool verifiedByVrfy = false;  // ends the attempts
    bool verifiedByRcpt = false;
    bool quitFailed = false;  // ends the run
    std::optional<Refusal> refusal;
};

// HELO, VRFY (when asked for), MAIL FROM, RCPT TO and QUIT with the parsed address; a failed reply
// skips to QUIT.
DialogueResult RunDialogue(SmtpSession& session, Transcript& transcript, const DialogueOptions& options);

// A reply's lines as one line for a message: the code and text of the first line, and the text of each
// further line of the same code (RFC 5321 4.2.1), made safe (SafeText, line ends escaped); a very long
// reply is cut.
std::string OneLineReply(const SmtpReply& reply);

}  // namespace lp::emailverify
