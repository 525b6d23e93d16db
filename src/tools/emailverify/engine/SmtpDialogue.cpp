#include "tools/emailverify/engine/SmtpDialogue.h"

#include "core/MessageFormat.h"
#include "tools/emailverify/engine/EmailVerifyText.h"

namespace lp::emailverify {
namespace {

// The whole mailbox first; a server that refuses it may still know the local part alone (RFC 5321 3.5.1).
bool Vrfy(SmtpSession& session, const EmailAddress& address) {
    return session.Exchange("VRFY " + address.Mailbox()) || session.Exchange("VRFY " + address.local);
}

// Greeting, HELO, VRFY, MAIL FROM and RCPT TO; false at the first failed reply.
bool Converse(SmtpSession& session, Transcript& transcript, const DialogueOptions& options,
              DialogueResult& result) {
    const auto greeting = session.ReadReply();
    if (!greeting || !greeting->Succeeded() || !session.Exchange("HELO Linkprober")) {
        return false;
    }
    if (options.useVrfy && Vrfy(session, options.address)) {
        result.verifiedByVrfy = true;
        transcript.Say(FormatMessage(kPassed, {options.typed}) + kVrfyNote);
    }
    const std::string mailbox = "<" + options.address.Mailbox() + ">";
    if (!session.Exchange("MAIL FROM:" + mailbox) || !session.Exchange("RCPT TO:" + mailbox)) {
        return false;
    }
    result.verifiedByRcpt = true;
    transcript.Say(FormatMessage(kPassed, {options.typed}));
    return true;
}

}  // namespace

DialogueResult RunDialogue(SmtpSession& session, Transcript& transcript, const DialogueOptions& options) {
    DialogueResult result;
    Converse(session, transcript, options, result);
    result.quitFailed = !session.Exchange("QUIT");
    return result;
}

}  // namespace lp::emailverify
