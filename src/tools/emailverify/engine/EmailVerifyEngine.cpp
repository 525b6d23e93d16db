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
    bool verified = false;
};

// One attempt: the next address, a connection and the dialogue. nullopt lets the attempts go on.
std::optional<Outcome> Attempt(Attempts& run, MailExchangers& exchangers, int number) {
    run.transcript.Say(FormatMessage(kAttempt, {std::int64_t{number}}));
    const auto exchanger = exchangers.Take();
    if (run.cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    if (!exchanger) {
        run.transcript.Say(FormatMessage(kListExhausted, {run.options.address.domain}));
        return Outcome::Exhausted;
    }
    const IpAddress address = IpAddress::FromV4(exchanger->address);
    run.transcript.Say(FormatMessage(kConnecting, {exchanger->host, address.ToString()}));
    Socket socket = Socket::Tcp();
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
    run.verified = run.verified || dialogue.verifiedByVrfy || dialogue.verifiedByRcpt;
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

}  // namespace

Outcome Verify(const Options& options, LookupCaches& caches, const Transcript::Sink& sink,
               const CancelToken& cancel) {
    Transcript transcript(sink, options.verbose);
    transcript.Say(FormatMessage(kVerifying, {options.typed}));
    const std::string& domain = options.address.domain;
    MailDns dns(options.nameServer, options.paths, caches, cancel);
    const auto records = dns.QueryMx(domain);
    if (cancel.IsCancelled()) {
        return Outcome::Cancelled;
    }
    if (!records) {
        transcript.Say(kNoDnsResponse);
        return Outcome::NoDnsReply;
    }
    if (records->empty()) {
        transcript.Say(FormatMessage(kNoMxRecord, {domain}));
        return Outcome::NoMxRecord;
    }
    const auto count = static_cast<std::int64_t>(records->size());
    transcript.Say(FormatMessage(kFoundServers, {count, domain}));
    if (options.verbose) {
        ListMailHosts(transcript, *records);
    }
    transcript.Say("\n");

    // As many attempts as the domain has mail exchangers; each takes the next address of the list.
    MailExchangers exchangers(dns, domain, *records);
    Attempts run{options, transcript, cancel};
    for (int number = 1; number <= count; ++number) {
        if (const auto end = Attempt(run, exchangers, number)) {
            return run.verified && *end != Outcome::Cancelled ? Outcome::Verified : *end;
        }
    }
    return run.verified ? Outcome::Verified : Outcome::NotVerified;
}

}  // namespace lp::emailverify
