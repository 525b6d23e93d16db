#pragma once

#include <string>

namespace lp::test {

// Structured output read the way a script reads it: parsed by python3's own json or csv module, then an
// expression evaluated over it, whose str() comes back. The JSON text is `d`; the CSV text is `rows`, a
// list of dicts keyed by the header line (csv.DictReader), and `header`, the header's names. Text that
// does not parse comes back as "unparsable: " and python's message, which no expected value matches.
std::string JsonQuery(const std::string& json, const std::string& expression);
// JSON Lines (--live): `ls` is the list of the objects, one a line.
std::string JsonLinesQuery(const std::string& lines, const std::string& expression);
std::string CsvQuery(const std::string& csv, const std::string& expression);

}  // namespace lp::test
