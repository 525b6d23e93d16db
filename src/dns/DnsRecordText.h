#pragma once

#include <string>

#include "dns/DnsMessage.h"

namespace lp {

// The labelled text of one record's data; "Unknown RDATA" for types other than 1 to 16. Data that cannot
// be read leaves its values empty (or 0) and the text is still written.
std::string FormatRecordData(const DnsMessage& message, const DnsRecord& record);

}  // namespace lp
