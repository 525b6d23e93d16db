#pragma once

#include <string>

namespace lp::test {

// Structured output read by python3's own json and csv modules, so that what a script would see is what a
// test checks: `reader` is "json" (one document), "jsonl" (a list, one document per line) or "csv" (a list
// of rows as dictionaries, from the header line); `expression` is evaluated over it as `d` and printed.
// The output of python, standard error included, with its last line end removed.
std::string PythonReads(const std::string& reader, const std::string& text, const std::string& expression);

}  // namespace lp::test
