#include "tools/emailverify/engine/EmailVerifyText.h"

#include "core/MessageFormat.h"
#include "tools/emailverify/engine/EmailVerifyEngine.h"

namespace lp::emailverify {
namespace {

const char* CommandOf(SmtpStep step) {
    switch (step) {
        case SmtpStep::Helo:
            return "HELO";
        case SmtpStep::MailFrom:
            return "MAIL FROM";
        case SmtpStep::RcptTo:
            return "RCPT TO";
        case SmtpStep::Greeting:
            break;
    }
    return "";
}

std::string RefusalText(const Refusal& refusal) {
    if (refusal.step == SmtpStep::Greeting) {
        return refusal.reply ? FormatMessage(kGreetingRefused, {*refusal.reply}) : std::string(kNoGreeting);
    }
    return refusal.reply ? FormatMessage(kRefusedAt, {CommandOf(refusal.step), *refusal.reply})
                         : FormatMessage(kNoReplyTo, {CommandOf(refusal.step)});
}

std::string Verdict(const Options& options, const Summary& summary) {
    switch (summary.outcome) {
        case Outcome::Cancelled:
            return {};
        case Outcome::NoDnsReply:
            return kNoDnsResponse;
        case Outcome::NoMxRecord:
            return FormatMessage(kNoMxRecord, {options.address.domain});
        case Outcome::Verified:
        case Outcome::NotVerified:
        case Outcome::Exhausted:
        case Outcome::QuitFailed:
            break;
    }
    if (!summary.verifiedBy.empty()) {
        return FormatMessage(kVerifiedBy, {summary.verifiedBy});
    }
    // Every host reached either accepted the address or left a refusal.
    return summary.refusal ? RefusalText(*summary.refusal) : std::string(kNoMailServer);
}

}  // namespace

std::string Report(const std::string& nameServer, const std::string& resultText) {
    return std::string(kTitle) + "\r\n" + kServerLabel + " " + nameServer + "\r\n\r\n" + resultText + "\r\n";
}

std::string StatusText(const Options& options, const Summary& summary) {
    std::string verdict = Verdict(options, summary);
    if (verdict.empty() || summary.standIn.empty()) {
        return verdict;
    }
    return FormatMessage(kStandInAnswered, {verdict, summary.standIn, options.nameServer.text});
}

std::string ReportedNameServer(const std::string& typed, const Summary& summary) {
    return summary.standIn.empty() ? typed : FormatMessage(kStandInServer, {summary.standIn, typed});
}

}  // namespace lp::emailverify
