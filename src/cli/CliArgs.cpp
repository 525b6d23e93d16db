#include "cli/CliArgs.h"

#include <charconv>
#include <utility>

namespace lp::cli {

Args::Args(std::set<std::string> valueOptions, std::set<std::string> flags)
    : m_valueOptions(std::move(valueOptions)), m_flags(std::move(flags)) {}

Args& Args::Short(char letter, std::string name) {
    m_short[letter] = std::move(name);
    return *this;
}

bool Args::Parse(const std::vector<std::string>& args) {
    bool operandsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (!operandsOnly && arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            if (const auto it = m_short.find(arg[1]); it != m_short.end()) {
                // "-c5" as "--count=5"; "-c" alone takes the next argument as a value option does.
                arg = "--" + it->second + (arg.size() > 2 ? "=" + arg.substr(2) : std::string());
            }
        }
        if (operandsOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (m_flags.count(name) != 0 && !inlineValue) {
            m_seenFlags.insert(name);
        } else if (m_valueOptions.count(name) != 0) {
            if (inlineValue) {
                m_values[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                m_values[name] = args[++i];
            } else {
                m_error = "Option --" + name + " needs a value";
                return false;
            }
        } else {
            m_error = "Unknown option --" + name;
            return false;
        }
    }
    return true;
}

bool Args::Has(const std::string& name) const {
    return m_seenFlags.count(name) != 0 || m_values.count(name) != 0;
}

std::optional<std::string> Args::Value(const std::string& name) const {
    const auto it = m_values.find(name);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::int64_t> Args::Number(const std::string& name, std::int64_t fallback, std::int64_t min,
                                         std::int64_t max) {
    const auto text = Value(name);
    if (!text) {
        return fallback;
    }
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max) {
        m_error = "--" + name + " must be a whole number from " + std::to_string(min) + " to " +
                  std::to_string(max);
        return std::nullopt;
    }
    return value;
}

}  // namespace lp::cli
