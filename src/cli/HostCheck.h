#pragma once

#include <string_view>

#include "cli/CliCommand.h"
#include "core/HostLookup.h"

namespace lp::cli {

// The family the user asked for with -4 or -6, as the lookups take it.
FamilyPreference FamilyOf(const Io& io);

// The check of a host field before anything is sent (CheckHostText), with the family of -4 or -6 (-6 is
// refused by a tool that cannot use IPv6). An empty host passes: each tool has its own warning or default
// (localhost) for an empty field. A host it refuses has its warning written on standard error,
// invalidText in place of "Internet Address is Invalid." for a field with a warning of its own. False: the
// run ends with kExitBadInput.
[[nodiscard]] bool CheckHost(Io& io, std::string_view host, bool acceptsV6,
                             const char* invalidText = nullptr);

}  // namespace lp::cli
