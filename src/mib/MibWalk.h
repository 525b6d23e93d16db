#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mib/MibAccess.h"

namespace lp::mib {

// The interfaces' own indexes in ascending order, from a walk of the ifIndex column: Linux indexes have
// gaps, so counting 1 to ifNumber would miss some. nullopt, with status set, when a request fails.
std::optional<std::vector<std::uint32_t>> InterfaceIndexes(CMibAccess& mib, ErrorStatus& status);

}  // namespace lp::mib
