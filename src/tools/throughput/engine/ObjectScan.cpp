#include "tools/throughput/engine/ObjectScan.h"

#include <algorithm>
#include <array>

#include "core/Text.h"

namespace lp::throughput {
namespace {

// Compared in this order; the first whose text ends just before the "=" names a reference.
constexpr std::array<std::string_view, 6> kAttributes = {"url",      "Background", "frame src",
                                                         "CODEBASE", "src",        "img src"};

bool NamesReference(std::string_view before) {
    for (std::string_view attribute : kAttributes) {
        if (before.size() >= attribute.size() &&
            EqualsNoCase(before.substr(before.size() - attribute.size()), attribute)) {
            return true;
        }
    }
    return false;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value that starts at from, the text after the "="; end gets the position after it.
std::string_view ValueAt(std::string_view text, std::size_t from, std::size_t& end) {
    end = from;
    while (from < text.size() && IsBlank(text[from])) {
        ++from;
    }
    if (from >= text.size()) {
        return {};
    }
    const char quote = text[from];
    if (quote == '"' || quote == '\'') {
        const std::size_t close = text.find(quote, from + 1);
        if (close == std::string_view::npos) {
            return {};
        }
        end = close + 1;
        return text.substr(from + 1, close - from - 1);
    }
    end = from;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '>') {
        ++end;
    }
    return text.substr(from, end - from);
}

}  // namespace

std::vector<std::string> FindEmbeddedObjects(std::string_view document) {
    std::vector<std::string> found;
    std::size_t next = 0;
    for (std::size_t equals = document.find('='); equals != std::string_view::npos;
         equals = document.find('=', next)) {
        next = equals + 1;
        if (!NamesReference(document.substr(0, equals))) {
            continue;
        }
        // The scan goes on after the value: a "src=" inside a quoted value is no attribute.
        const std::string_view value = ValueAt(document, equals + 1, next).substr(0, kMaxReference);
        next = std::max(next, equals + 1);
        const std::string reference = Trim(value);
        if (!reference.empty()) {
            found.push_back(reference);
        }
    }
    return found;
}

}  // namespace lp::throughput
