#include "tools/nslookup/engine/NsLookupReport.h"

#include "core/Ipv4.h"
#include "tools/nslookup/engine/SearchTypes.h"

namespace lp::nslookup {

std::string HostEntryText(const HostEntryLookup& entry) {
    std::string text = "Official Name:\r\n\t" + entry.officialName + "\r\nAlias(es):\r\n";
    for (const std::string& alias : entry.aliases) {
        text += "\t" + alias + "\r\n";
    }
    if (entry.aliases.empty()) {
        text += "\t(none)\r\n";
    }
    text += "Address(es):\r\n";
    for (const IpAddress& address : entry.addresses) {
        text += "\t" + address.ToString() + "\r\n";
    }
    if (entry.addresses.empty()) {
        text += "(none)\r\n";
    }
    return text;
}

std::string Report(const ReportFields& fields, const std::string& resultText) {
    const SearchType* type = SearchTypeAt(fields.searchType);
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kAddressLabel) + " " + fields.address + "\r\n";
    text += std::string(kTypeLabel) + " " + (type != nullptr ? type->entry : "") + "\r\n";
    if (fields.searchType != kSystemLookup) {
        text += std::string(kServerLabel) + " " + fields.server + "\r\n";
    }
    return text + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::nslookup
