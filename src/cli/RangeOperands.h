#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/CliOutput.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"

namespace lp::cli {

enum class CidrOperand {
    None,      // no block: the operands stand as they are
    Expanded,  // the one operand was a block and is now its lowest and highest address
    Invalid,   // an address with a prefix that is no prefix of its family ("198.51.100.0/33")
};

// The sweeps take a range as START END or as one CIDR block (198.51.100.16/28, 2001:db8::/112); a block
// becomes the two ends it stands for, so that every later check is the one START END gets.
CidrOperand ExpandCidr(std::vector<std::string>& operands);

// The family the user asked for (-4, -6) as the preference of a lookup.
FamilyPreference Preference(Family family);

// The host check of each end (CheckHostText: no "host:port", no label over 63 characters, no address of
// a family -4 or -6 rules out), before anything is sent: false with the field warning on err.
bool CheckEnds(const std::string& start, const std::string& end, FamilyPreference family, std::ostream& err);

// The range check of two ends given as addresses (RangeWarning), before anything is sent: false with the
// field warning on err when they make no range a sweep takes. Names are checked by the run once resolved.
bool CheckRange(const Target& start, const Target& end, std::ostream& err);

}  // namespace lp::cli
