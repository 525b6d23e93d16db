#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/HostLookup.h"

namespace lp {

// What a tool can take as a host: whether it speaks IPv6, and the family the user asked for (-4, -6).
struct HostTextRules {
    bool acceptsV6 = true;
    FamilyPreference family = FamilyPreference::Any;
};

// The one check of a host text, already reduced by ParseTarget, made before anything is sent: nullopt
// for a text a lookup or a connect can take, else the field warning to show (the command line's exit 2).
// Refused: an empty text ("A target computer is required"; a tool with a warning of its own for an empty
// field checks that first), blanks or control characters, a name longer than a DNS name can be (253
// characters, RFC 1035 2.3.4), an empty label ("a..b") or one over 63 characters, a colon that is not
// part of an IPv6 address ("host:port"), all "Internet Address is Invalid."; and an address of a family
// the tool or the user's choice excludes, with a warning that says so.
std::optional<std::string> CheckHostText(std::string_view host, HostTextRules rules = {});

}  // namespace lp
