#pragma once

#include <optional>
#include <string>

#include "dns/DnsMessage.h"

namespace lp {

// The labelled text of one record of the types beyond the classic sixteen (AAAA to CAA, DnsTypes.h), in
// the manner of the classic lines; nullopt for a type it does not know. Strings from the network are made
// safe; data that cannot be read leaves its values empty (or 0).
std::optional<std::string> ModernRecordText(const DnsMessage& message, const DnsRecord& record);

}  // namespace lp
