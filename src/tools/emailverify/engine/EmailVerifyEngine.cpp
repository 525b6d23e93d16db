#include "tools/emailverify/engine/EmailVerifyEngine.h"

#include <cstdint>

#include "core/MessageFormat.h"
#include "core/Socket.h"
#include "tools/emailverify/engine/EmailVerifyText.h"
#include "tools/emailverify/engine/MailExchangers.h"
#include "tools/emailverify/engine/SmtpDialogue.h"

namespace lp::emailverify {
namespace {

void ListMailHosts(Transcript& transcript, const std::vector<DnsMx>& records) {
    for (const DnsMx& record : records) {
        transcript.Say(FormatMessage(kMailHost, {record.exchange, std::int64_t{record.preference}}));
    }
}

struct Attempts {
    const Options& options;
    Transcript& transcript;
    const CancelToken& cancel;
    Summary summary;
};

// One attempt at the exchanger taken for it (none: the list ran out). nullopt lets the attempts go on.
std::optional<Outcome> Attempt(Attempts& run, const std::optional<MailExchangers::Exchanger>& exchanger) {
    if (run.cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    if (!exchanger) {
        run.transcript.Say(FormatMessage(kListExhausted, {run.options.address.domain}));
        return Outcome::Exhausted;
    }
    run.transcript.Say(FormatMessage(kConnecting, {exchanger->host, exchanger->address.ToString()}));
    Socket socket = Socket::Tcp(exchanger->address.GetFamily());
    const IoStatus connected = socket.Connect(exchanger->address, run.options.port, run.cancel,
                                              Deadline::In(run.options.connectWait));
    if (run.cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    if (connected != IoStatus::Ok) {
        run.transcript.Say(FormatMessage(kCannotConnect, {exchanger->host}));
        return std::nullopt;
    }
    SmtpSession session(socket, run.transcript, run.cancel, run.options.replyWait);
    const DialogueResult dialogue =
        RunDialogue(session, run.transcript, {run.options.address, run.options.typed, run.options.useVrfy});
    if ((dialogue.verifiedByVrfy || dialogue.verifiedByRcpt) && run.summary.verifiedBy.empty()) {
        run.summary.verifiedBy = exchanger->host;
    }
    // The first refusal, from the most preferred host, stands.
    if (!run.summary.refusal) {
        run.summary.refusal = dialogue.refusal;
    }
    if (run.cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    if (dialogue.quitFailed) {
        return Outcome::QuitFailed;
    }
    if (dialogue.verifiedByVrfy) {
        return Outcome::Verified;
    }
    return std::nullopt;
}

Summary Ended(Attempts& run, std::optional<Outcome> end) {
    const bool verified = !run.summary.verifiedBy.empty();
    if (!end) {
        run.summary.outcome = verified ? Outcome::Verified : Outcome::NotVerified;
    } else {
        run.summary.outcome = verified && *end != Outcome::Cancelled ? Outcome::Verified : *end;
    }
    return std::move(run.summary);
}

Summary Ended(Outcome outcome, std::string standIn = {}) {
    Summary summary;
    summary.outcome = outcome;
    summary.standIn = std::move(standIn);
    return summary;
}

// RFC 5321 5.1: mail for an address literal goes to that address; no name server is asked.
Summary VerifyAtLiteral(const Options& options, Transcript& transcript, const CancelToken& cancel) {
    const IpAddress& address = *options.address.literal;
    Attempts run{options, transcript, cancel, {}};
    transcript.Say(FormatMessage(kAttempt, {std::int64_t{1}}));
    std::optional<MailExchangers::Exchanger> exchanger;
    if (FamilyAllowed(options.family, address.GetFamily())) {
        exchanger = MailExchangers::Exchanger{options.address.domain, address};
    }
    return Ended(run, Attempt(run, exchanger));
}

}  // namespace

Summary Verify(const Options& options, LookupCaches& caches, const Transcript::Sink& sink,
               const CancelToken& cancel) {
    Transcript transcript(sink, options.verbose);
    transcript.Say(FormatMessage(kVerifying, {options.typed}));
    if (options.address.literal) {
        return VerifyAtLiteral(options, transcript, cancel);
    }
    const std::string& domain = options.address.domain;
    MailDns dns(options.nameServer, options.paths, caches, cancel);
    const auto records = dns.QueryMx(domain);
    if (cancel.IsCancelled()) {
        return Ended(Outcome::Cancelled);
    }
    if (!records) {
        transcript.Say(kNoDnsResponse);
        return Ended(Outcome::NoDnsReply);
    }
    const std::string standIn = dns.StandIn();
    if (records->empty()) {
        transcript.Say(FormatMessage(kNoMxRecord, {domain}));
        return Ended(Outcome::NoMxRecord, standIn);
    }
    const auto count = static_cast<std::int64_t>(records->size());
    transcript.Say(FormatMessage(kFoundServers, {count, domain}));
    if (options.verbose) {
        ListMailHosts(transcript, *records);
    }
    transcript.Say("\n");

    // As many attempts as the domain has mail exchangers; each takes the next address of the list. A
    // host's addresses of its second family come on top, so IPv6 never takes an IPv4 address's turn.
    MailExchangers exchangers(dns, domain, *records, options.family);
    Attempts run{options, transcript, cancel, {}};
    run.summary.standIn = standIn;
    std::int64_t attempts = count;
    for (std::int64_t number = 1; number <= attempts; ++number) {
        const auto exchanger = exchangers.Take();
        attempts += exchanger && exchanger->secondFamily ? 1 : 0;
        transcript.Say(FormatMessage(kAttempt, {number}));
        if (const auto end = Attempt(run, exchanger)) {
            return Ended(run, end);
        }
    }
    return Ended(run, std::nullopt);
}

}  // namespace lp::emailverify
