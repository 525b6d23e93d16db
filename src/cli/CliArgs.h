#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lp::cli {

// A small option parser: "--name value", "--name=value", flags, short forms ("-c 5", "-c5"), and operands.
// Unknown options and missing values are errors, reported as text.
class Args final {
public:
    Args(std::set<std::string> valueOptions, std::set<std::string> flags);
    // False with Error() set on bad input.
    bool Parse(const std::vector<std::string>& args);
    // "-c" read as "--count" (before Parse): the short forms of the familiar tools.
    Args& Short(char letter, std::string name);
    const std::string& Error() const { return m_error; }

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
    // The option as a whole number in [min, max]; nullopt and Error() when it is not.
    std::optional<std::int64_t> Number(const std::string& name, std::int64_t fallback, std::int64_t min,
                                       std::int64_t max);
    const std::vector<std::string>& Operands() const { return m_operands; }

private:
    std::set<std::string> m_valueOptions;
    std::set<std::string> m_flags;
    std::map<char, std::string> m_short;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_seenFlags;
    std::vector<std::string> m_operands;
    std::string m_error;
};

}  // namespace lp::cli
