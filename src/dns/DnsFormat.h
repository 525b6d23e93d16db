#pragma once

#include <string>

#include "dns/DnsMessage.h"
#include "dns/DnsRecordText.h"

namespace lp {

class CDnsResolver;

// The reply as the NS Lookup page shows it: a heading per section and one summary line per record; in
// verbose form also the header, the question and each record's data. "Unable to lookup domain" without
// a reply.
std::string FormatReply(const DnsMessage* reply, bool verbose);
std::string FormatReply(const CDnsResolver& resolver, bool verbose);

}  // namespace lp
