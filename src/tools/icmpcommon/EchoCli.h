#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliOutput.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/ListToText.h"
#include "tools/icmpcommon/EchoStatistics.h"

namespace lp {

// What the command lines of Ping and Trace Route share.

// -4 and -6 as the run's family; neither: Any.
FamilyPreference EchoFamilyOf(cli::Family family);
// "any", "prefer-ipv6", "ipv4", "ipv6": the family among the structured output's inputs.
const char* EchoFamilyName(FamilyPreference family);

// Seconds as ping and traceroute take them ("0.2", "2"), in whole milliseconds within [minMs, maxMs];
// nullopt for anything else.
std::optional<std::uint32_t> ParseSecondsAsMs(std::string_view text, std::uint32_t minMs,
                                              std::uint32_t maxMs);

// The figures of a run of echo requests as numbers: sent, received, lost, loss_percent, and min_ms,
// max_ms, avg_ms over the replies (null without one).
cli::Fields StatisticsFields(const EchoStatistics& statistics);

// One line of a result list as the report writes it (each cell followed by a tab, CR LF).
std::string ListLine(const ListRow& cells);

}  // namespace lp
