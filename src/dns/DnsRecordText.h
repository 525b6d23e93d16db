#pragma once

#include <string>

#include "dns/DnsMessage.h"

namespace lp {

// The labelled text of one record's data; "Unknown RDATA" for a type it does not know (DnsTypes.h lists
// those it does). Data that cannot be read leaves its values empty (or 0) and the text is still written.
// Strings from the network come out made safe (SafeText, line ends escaped).
std::string FormatRecordData(const DnsMessage& message, const DnsRecord& record);

}  // namespace lp
