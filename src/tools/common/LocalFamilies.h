#pragma once

#include "cli/CliOutput.h"
#include "mib/Families.h"

namespace lp {

// The families a local tool lists under -4, -6 or neither.
inline mib::Families FamiliesOf(cli::Family family) {
    return {family != cli::Family::V6, family != cli::Family::V4};
}

// The families as a run's input: "ipv4", "ipv6" or "both".
inline const char* FamiliesInput(mib::Families families) {
    return !families.v6 ? "ipv4" : !families.v4 ? "ipv6" : "both";
}

}  // namespace lp
