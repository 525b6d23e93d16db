#include "dns/HostsFile.h"

#include <algorithm>

#include "core/Text.h"
#include "dns/DnsConfig.h"

namespace lp {

HostEntry HostEntry::Of(IpAddress::Family family) {
    HostEntry entry;
    if (family == IpAddress::Family::V6) {
        entry.addressType = kAddressFamilyInet6;
        entry.addressLength = 16;
    }
    return entry;
}

std::optional<HostEntry> FindInHosts(std::string_view text, std::string_view name, IpAddress::Family family) {
    for (const std::string_view line : ConfigLines(text)) {
        const auto fields = ConfigFields(line, "#");
        if (fields.size() < 2) {
            continue;
        }
        const auto address =
            family == IpAddress::Family::V4 ? IpAddress::Parse(fields[0]) : IpAddress::ParseV6(fields[0]);
        const bool listed = std::any_of(fields.begin() + 1, fields.end(),
                                        [name](std::string_view field) { return EqualsNoCase(field, name); });
        if (!address || !listed) {
            continue;
        }
        HostEntry entry = HostEntry::Of(family);
        entry.officialName = fields[1];
        entry.aliases.assign(fields.begin() + 2, fields.end());
        entry.addresses.push_back(*address);
        return entry;
    }
    return std::nullopt;
}

}  // namespace lp
