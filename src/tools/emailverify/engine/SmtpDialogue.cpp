#include "tools/emailverify/engine/SmtpDialogue.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "tools/emailverify/engine/EmailVerifyText.h"

namespace lp::emailverify {
namespace {

// Enough for the several lines of text a large provider's refusal carries.
constexpr std::size_t kMaxOneLineReply = 512;

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The line's reply code followed by its separator ("250 ", "250-", or the code alone), as in "ddd".
bool HasCode(std::string_view line, std::string_view code) {
    line = WithoutLineEnd(line);
    return line.starts_with(code) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

// RFC 5321 3.5.3: 250 and 251 say the mailbox is known; 252 says the server will not tell, which verifies
// nothing, and leaves the verdict to RCPT TO.
bool Verifies(const std::optional<SmtpReply>& reply) {
    return reply && !reply->lines.empty() &&
           std::all_of(reply->lines.begin(), reply->lines.end(),
                       [](const auto& line) { return HasCode(line, "250") || HasCode(line, "251"); });
}

bool AskVrfy(SmtpSession& session, const std::string& argument) {
    return session.Send("VRFY " + argument) && Verifies(session.ReadReply());
}

// The whole mailbox first; a server that will not verify it may still know the local part alone (RFC 5321
// 3.5.1).
bool Vrfy(SmtpSession& session, const EmailAddress& address) {
    return AskVrfy(session, address.Mailbox()) || AskVrfy(session, address.local);
}

// One step of the dialogue: its command (none for the greeting), then its reply. false, with the refusal
// kept in result, when the reply did not come or did not succeed.
bool Step(SmtpSession& session, SmtpStep step, const std::string& command, DialogueResult& result) {
    std::optional<SmtpReply> reply;
    if (step == SmtpStep::Greeting || session.Send(command)) {
        reply = session.ReadReply();
    }
    if (reply && reply->Succeeded()) {
        return true;
    }
    result.refusal = Refusal{step, reply ? std::optional(OneLineReply(*reply)) : std::nullopt};
    return false;
}

// Greeting, HELO, VRFY, MAIL FROM and RCPT TO; false at the first failed reply.
bool Converse(SmtpSession& session, Transcript& transcript, const DialogueOptions& options,
              DialogueResult& result) {
    if (!Step(session, SmtpStep::Greeting, {}, result) ||
        !Step(session, SmtpStep::Helo, "HELO Linkprober", result)) {
        return false;
    }
    if (options.useVrfy && Vrfy(session, options.address)) {
        result.verifiedByVrfy = true;
        transcript.Say(FormatMessage(kPassed, {options.typed}) + kVrfyNote);
    }
    const std::string mailbox = "<" + options.address.Mailbox() + ">";
    if (!Step(session, SmtpStep::MailFrom, "MAIL FROM:" + mailbox, result) ||
        !Step(session, SmtpStep::RcptTo, "RCPT TO:" + mailbox, result)) {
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

std::string OneLineReply(const SmtpReply& reply) {
    if (reply.lines.empty()) {
        return {};
    }
    std::string joined(WithoutLineEnd(reply.lines.front()));
    const bool coded = joined.size() >= 3 && std::all_of(joined.begin(), joined.begin() + 3,
                                                         [](char c) { return c >= '0' && c <= '9'; });
    const std::string code = coded ? joined.substr(0, 3) : std::string();
    if (coded && joined.size() > 3 && joined[3] == '-') {
        joined[3] = ' ';  // shown whole, the reply has no further line to announce
    }
    for (std::size_t i = 1; i < reply.lines.size(); ++i) {
        std::string_view line = WithoutLineEnd(reply.lines[i]);
        if (coded && HasCode(line, code)) {
            line.remove_prefix(std::min<std::size_t>(line.size(), 4));
        }
        joined += ' ';
        joined += line;
    }
    if (joined.size() > kMaxOneLineReply) {
        // Not inside a UTF-8 sequence, which would make the whole text read as Latin-1.
        std::size_t cut = kMaxOneLineReply;
        for (int back = 0; back < 3 && (static_cast<unsigned char>(joined[cut]) & 0xC0) == 0x80; ++back) {
            --cut;
        }
        joined = joined.substr(0, cut) + "...";
    }
    return SafeText(joined, LineEnds::Escape);
}

}  // namespace lp::emailverify
