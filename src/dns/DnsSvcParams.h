#pragma once

#include <string>
#include <vector>

#include "dns/DnsServiceData.h"

namespace lp {

// RFC 9460 7 (and RFC 9461, RFC 9540 for dohpath and ohttp): the parameters of an SVCB or HTTPS record as
// key=value presentation text, separated by blanks. A value that breaks its key's format, and any key
// without a name, is shown in the generic form keyNNNNN="..." with its octets made safe.
std::string SvcParamsText(const std::vector<DnsSvcParam>& params);

}  // namespace lp
