#pragma once

#include <span>
#include <string>

#include "dns/DnsMessage.h"
#include "dns/DnsRecordText.h"

namespace lp {

class CDnsResolver;

// The reply as the NS Lookup page shows it: a heading per section and one summary line per record; in
// verbose form also the header, the question and each record's data. "Unable to lookup domain" without
// a reply.
std::string FormatReply(const DnsMessage* reply, bool verbose);
// The messages of one answer (a zone transfer's, RFC 5936) as one reply: the first message's header with
// the answer, authority and additional counts summed, the first message's question, and each section's
// records of every message in order. "Unable to lookup domain" without a message.
std::string FormatReply(std::span<const DnsMessage> messages, bool verbose);
// Every message of the resolver's last reply.
std::string FormatReply(const CDnsResolver& resolver, bool verbose);

}  // namespace lp
