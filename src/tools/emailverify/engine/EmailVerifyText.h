#pragma once

#include <string>

namespace lp::emailverify {

inline constexpr const char* kTitle = "eMail Verify";
// The page's labels, which the report repeats.
inline constexpr const char* kAddressLabel = "Email Address:";
inline constexpr const char* kServerLabel = "Name Server:";
inline constexpr const char* kVerboseLabel = "Verbose";
inline constexpr const char* kUseVrfyLabel = "Use VRFY command";

// Field warnings.
inline constexpr const char* kAddressRequired = "Email address required";
inline constexpr const char* kAddressInvalid = "Email address is invalid";
inline constexpr const char* kServerRequired = "DNS Server Address required.";
inline constexpr const char* kServerInvalid = "DNS Server Address is invalid.";

// The result text's messages; inserts follow FormatMessage.
inline constexpr const char* kVerifying = "Verifying email address: %1!s!\n\n";
inline constexpr const char* kNoDnsResponse = "Unable to obtain a response from the DNS server.";
inline constexpr const char* kNoMxRecord =
    "Unable to obtain a MX record for domain: %1!s!. The domain may not exist.";
inline constexpr const char* kFoundServers = "Found %1!d! mail exchange servers for the domain: %2!s!:\n";
inline constexpr const char* kMailHost = "\tMail Host: %1!s!  Preference: %2!d!\n";
inline constexpr const char* kAttempt = "Begining verification attempt %1!d!\n";
inline constexpr const char* kListExhausted =
    "Unable to obtain a DNS record for domain: %1!s!. The domain may not exist.";
inline constexpr const char* kConnecting = "Connecting to Mail Server %1!s! at IP: %2!s!\n";
inline constexpr const char* kCannotConnect = "Can not connect to Mail Server: %1!s!\n\n";
inline constexpr const char* kPassed = "\n\tTest passed: Email address: %1!s! verified!\n\n";
inline constexpr const char* kVrfyNote =
    "Note: Although VRFY may have succeeded; many mail server's return a success even when the command "
    "fails.\n\n";

// The status line's verdicts.
inline constexpr const char* kVerifiedBy = "Verified by %1!s!";
inline constexpr const char* kRefusedAt = "Not verified: %1!s! answered %2!s!";
inline constexpr const char* kGreetingRefused = "Not verified: the greeting was %1!s!";
inline constexpr const char* kNoReplyTo = "Not verified: no reply to %1!s!";
inline constexpr const char* kNoGreeting = "Not verified: no greeting";
inline constexpr const char* kNoMailServer = "No mail server could be reached";
// After the verdict, when a configured name server answered in place of the Name Server.
inline constexpr const char* kStandInAnswered = "%1!s! (name server %2!s! answered in place of %3!s!)";
// The report's Name Server in that case.
inline constexpr const char* kStandInServer = "%1!s! (%2!s! gave no answer)";

// The title, the "Name Server:" line, an empty line, the result text and a line end.
std::string Report(const std::string& nameServer, const std::string& resultText);

struct Options;
struct Summary;

// The status line for a run: the verdict ("Verified by mx.example.net", "Not verified: RCPT TO answered
// 550 ...", "No mail server could be reached", or why no mail host was found), and the name server that
// answered in place of the Name Server. Empty for a stopped run.
std::string StatusText(const Options& options, const Summary& summary);

// The Name Server as the report names it: the server typed, or the one that answered in its place.
std::string ReportedNameServer(const std::string& typed, const Summary& summary);

}  // namespace lp::emailverify
