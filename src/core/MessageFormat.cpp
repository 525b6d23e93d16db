#include "core/MessageFormat.h"

#include <cstdarg>
#include <cstdio>

namespace lp {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The one-character escapes of the platform rules that matter here; any other "%x" stays as written.
const char* Escape(char c) {
    switch (c) {
        case '%':
            return "%";
        case 'n':
            return "\r\n";
        case 'r':
            return "\r";
        case 't':
            return "\t";
        case '.':
            return ".";
        case '!':
            return "!";
        default:
            return nullptr;
    }
}

// Arguments are only ever inserted as data: a text goes in as it is, whatever the conversion asks for.
std::string Render(const MessageArg& arg, char conversion) {
    if (const auto* text = std::get_if<std::string>(&arg)) {
        return *text;
    }
    const std::int64_t value = std::get<std::int64_t>(arg);
    return conversion == 'u' ? std::to_string(static_cast<std::uint64_t>(value)) : std::to_string(value);
}

struct Insert {
    std::size_t index = 0;   // 1-based argument number
    std::size_t length = 0;  // characters of the pattern it takes, "%" included
    char conversion = 's';
    bool valid = true;
};

// Reads "%N" or "%N!c!" at pattern[0] == '%' followed by a digit 1..9; N has one or two digits.
Insert ReadInsert(std::string_view pattern) {
    Insert insert;
    std::size_t pos = 1;
    while (pos < pattern.size() && pos < 3 && IsDigit(pattern[pos])) {
        insert.index = insert.index * 10 + static_cast<std::size_t>(pattern[pos] - '0');
        ++pos;
    }
    insert.length = pos;
    if (pos < pattern.size() && pattern[pos] == '!') {
        const std::size_t close = pattern.find('!', pos + 1);
        if (close == std::string_view::npos) {
            return insert;  // no closing "!": a bare insert followed by text
        }
        const std::string_view between = pattern.substr(pos + 1, close - pos - 1);
        insert.length = close + 1;
        insert.valid =
            between.size() == 1 && std::string_view("sdiu").find(between.front()) != std::string_view::npos;
        insert.conversion = insert.valid ? between.front() : 's';
    }
    return insert;
}

}  // namespace

std::string FormatMessage(std::string_view pattern, const std::vector<MessageArg>& args) {
    std::string out;
    out.reserve(pattern.size());
    while (!pattern.empty()) {
        const std::size_t percent = pattern.find('%');
        out.append(pattern.substr(0, percent));
        if (percent == std::string_view::npos || percent + 1 == pattern.size()) {
            if (percent != std::string_view::npos) {
                out += '%';
            }
            break;
        }
        pattern.remove_prefix(percent);
        const char next = pattern[1];
        if (next >= '1' && next <= '9') {
            const Insert insert = ReadInsert(pattern);
            if (insert.valid && insert.index <= args.size()) {
                out += Render(args[insert.index - 1], insert.conversion);
            } else {
                out.append(pattern.substr(0, insert.length));
            }
            pattern.remove_prefix(insert.length);
            continue;
        }
        const char* escaped = Escape(next);
        out += escaped != nullptr ? std::string_view(escaped) : pattern.substr(0, 2);
        pattern.remove_prefix(2);
    }
    return out;
}

std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        out.resize(static_cast<std::size_t>(needed));
        // C++17 strings own a writable terminator slot, so the full size plus one may be written.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

}  // namespace lp
