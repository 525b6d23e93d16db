#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lp {

// Presentation forms of record data fields, as RFC 1035 5.1 and the RFCs of the newer types write them.

// Upper-case hexadecimal, two digits an octet, as dig writes digests and fingerprints.
std::string Hex(std::string_view bytes);
// RFC 4648 4, with padding.
std::string Base64(std::string_view bytes);
// A name inside record data: the root as "." rather than empty, since there it has a meaning of its own
// (RFC 2782: no service; RFC 9460: the owner name).
std::string DataName(const std::string& name);
// A string of record data from the network made safe to show: SafeText with line ends escaped, so it cannot
// forge a line, and a tab as "\x09" too (dig escapes it as well), so it cannot open a column.
std::string FieldText(std::string_view bytes);
// The same between double quotes, '"' and '\' escaped with a backslash first.
std::string Quoted(std::string_view bytes);
// RFC 4034 3.2: YYYYMMDDHHmmSS in UTC, the 32-bit value read as seconds since 1970.
std::string DnssecTime(std::uint32_t seconds);

}  // namespace lp
