#include "cli/RangeOperands.h"

#include <ostream>

#include "core/HostText.h"
#include "core/RangeWalk.h"

namespace lp::cli {

CidrOperand ExpandCidr(std::vector<std::string>& operands) {
    if (operands.size() != 1) {
        return CidrOperand::None;
    }
    const std::string& text = operands.front();
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return CidrOperand::None;
    }
    const auto block = ParseCidr(text);
    if (!block) {
        const std::string host = text.substr(0, slash);
        // A name or URL with a path is left to the target rules; an address with a bad prefix is not.
        return IpAddress::Parse(host) || IpAddress::ParseV6(host) ? CidrOperand::Invalid : CidrOperand::None;
    }
    operands = {block->first.ToString(), block->second.ToString()};
    return CidrOperand::Expanded;
}

FamilyPreference Preference(Family family) {
    switch (family) {
        case Family::V4:
            return FamilyPreference::V4Only;
        case Family::V6:
            return FamilyPreference::V6Only;
        case Family::Any:
            break;
    }
    return FamilyPreference::Any;
}

bool CheckEnds(const std::string& start, const std::string& end, FamilyPreference family, std::ostream& err) {
    for (const std::string* host : {&start, &end}) {
        if (const auto warning = CheckHostText(*host, {.acceptsV6 = true, .family = family})) {
            err << *warning << "\n";
            return false;
        }
    }
    return true;
}

bool CheckRange(const Target& start, const Target& end, std::ostream& err) {
    if (const char* warning = RangeWarning(start, end)) {
        err << warning << "\n";
        return false;
    }
    return true;
}

}  // namespace lp::cli
