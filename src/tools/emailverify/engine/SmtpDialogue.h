#pragma once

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

struct DialogueResult {
    bool verifiedByVrfy = false;  // ends the attempts
    bool verifiedByRcpt = false;
    bool quitFailed = false;  // ends the run
};

// HELO, VRFY (when asked for), MAIL FROM, RCPT TO and QUIT with the parsed address; a failed reply
// skips to QUIT.
DialogueResult RunDialogue(SmtpSession& session, Transcript& transcript, const DialogueOptions& options);

}  // namespace lp::emailverify
