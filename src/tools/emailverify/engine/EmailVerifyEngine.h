#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/ReplyBound.h"
#include "dns/DnsConfig.h"
#include "tools/emailverify/engine/EmailAddress.h"
#include "tools/emailverify/engine/MailDns.h"
#include "tools/emailverify/engine/SmtpDialogue.h"
#include "tools/emailverify/engine/Transcript.h"

namespace lp::emailverify {

// What the fields hold before anything is stored.
inline constexpr bool kDefaultVerbose = false;
inline constexpr bool kDefaultUseVrfy = false;

inline constexpr std::uint16_t kSmtpPort = 25;

struct Options {
    std::string typed;  // the Email Address as typed: the messages quote it
    EmailAddress address;
    Target nameServer;  // asked first; the configured servers after it
    bool verbose = kDefaultVerbose;
    bool useVrfy = kDefaultUseVrfy;
    // The families of the mail hosts' addresses tried, and their order (Prefer IPv6, -4, -6).
    FamilyPreference family = FamilyPreference::Any;
    DnsPaths paths;  // where the configured servers and the hosts file are read
    std::uint16_t port = kSmtpPort;
    // A connect that neither completes nor fails gives up after this (an MTA's usual wait).
    std::chrono::milliseconds connectWait{30000};
    // Each reply, from the command to its last line (RFC 5321 4.5.3.2 gives a server minutes).
    std::chrono::milliseconds replyWait = kReplyLimits.time;
};

enum class Outcome {
    Verified,     // VRFY or RCPT TO succeeded at a mail server
    NotVerified,  // every attempt was made, none succeeded
    NoDnsReply,   // no name server answered the MX query
    NoMxRecord,   // the domain has no MX record
    Exhausted,    // the mail hosts ran out before the attempts did
    QuitFailed,   // a server did not accept QUIT: the run ended there
    Cancelled,
};

// What a run came to, beside its text: the verdict a status line gives.
struct Summary {
    Outcome outcome = Outcome::Cancelled;
    std::string verifiedBy;  // the first mail host that accepted the address
    // Why the first mail host reached that did not accept the address did not.
    std::optional<Refusal> refusal;
    // The configured name server that answered the MX query in place of the Name Server; empty when the
    // Name Server answered, or none was asked.
    std::string standIn;
};

// The whole check, its text going to sink as it grows. caches keeps what the lookups found for later runs.
// An address literal domain is the one mail host: one attempt, no MX lookup (RFC 5321 5.1).
Summary Verify(const Options& options, LookupCaches& caches, const Transcript::Sink& sink,
               const CancelToken& cancel);

}  // namespace lp::emailverify
