#include "cli/HostCheck.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/RangeOperands.h"
#include "core/HostText.h"
#include "core/Messages.h"

namespace lp::cli {

FamilyPreference FamilyOf(const Io& io) {
    return Preference(io.options.family);
}

bool CheckHost(Io& io, std::string_view host, bool acceptsV6, const char* invalidText) {
    std::optional<std::string> warning;
    if (host.empty()) {
        return true;
    }
    if (!acceptsV6 && io.options.family == Family::V6) {
        warning = msg::kIpv6NotSupported;
    } else {
        warning = CheckHostText(host, {acceptsV6, FamilyOf(io)});
    }
    if (warning && *warning == msg::kAddressInvalid && invalidText != nullptr) {
        warning = invalidText;
    }
    if (warning) {
        io.err << *warning << "\n";
    }
    return !warning;
}

}  // namespace lp::cli
