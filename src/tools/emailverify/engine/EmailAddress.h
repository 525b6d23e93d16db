#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/IpAddress.h"

namespace lp::emailverify {

// The parts of a typed address that the SMTP commands use, both in lower case.
struct EmailAddress {
    std::string local;
    std::string domain;
    // The address of a domain written as an IPv6 address literal (RFC 5321 4.1.3), whose domain reads
    // "[IPv6:" and the RFC 5952 form "]": the one mail host, asked without any MX lookup.
    std::optional<IpAddress> literal;

    // local "@" domain: what VRFY, MAIL FROM and RCPT TO carry.
    std::string Mailbox() const { return local + "@" + domain; }
};

// Reads an address as typed: a leading "mailto:" style prefix and a display name before "<...>" are
// dropped, then the text must be local part "@" domain. nullopt when it is not a valid address:
// - any control character anywhere (CR, LF, NUL, TAB, DEL), so that nothing typed can end a command;
// - a local part other than RFC 5322 atext characters and dots, or longer than 64 characters;
// - a domain other than letters, digits, "-" and "." in labels of 1 to 63 characters, 253 in all, or an
//   IPv6 address literal "[IPv6:...]" without a zone.
std::optional<EmailAddress> ParseEmailAddress(std::string_view typed);

}  // namespace lp::emailverify
