#include "settings/IniScan.h"

#include <algorithm>

namespace lp {
namespace {

bool IsPrintableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one (overlong forms,
// surrogates and values past U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned lowest = 0;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsHeader(std::string_view line) {
    const std::string_view text = Trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return false;
    }
    const std::string_view name = text.substr(1, text.size() - 2);
    return IsPrintableAscii(name) && name.find_first_of("[]") == std::string_view::npos;
}

// A string or a number as Qt writes it; see ScanIni.
bool IsPlainValue(std::string_view value) {
    if (value == kInvalidIniValue) {
        return true;
    }
    if (value.starts_with('@') && !value.starts_with("@@") && !value.starts_with("@String(")) {
        return false;
    }
    bool quoted = false;
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t') {
            return false;
        }
        if (c == '\\') {
            // An escape takes the next character; at the end it would continue the value on the next line.
            if (i + 1 >= value.size() || static_cast<unsigned char>(value[i + 1]) < 0x20) {
                return false;
            }
            i += 2;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            return false;
        }
        const std::size_t length = Utf8Length(value, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return !quoted;
}

enum class KeyLine { Sound, BadValue, Bad };

KeyLine CheckKeyLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return KeyLine::Bad;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty() || key.front() == '[' || !IsPrintableAscii(key) ||
        key.find('"') != std::string_view::npos) {
        return KeyLine::Bad;
    }
    return IsPlainValue(line.substr(equals + 1)) ? KeyLine::Sound : KeyLine::BadValue;
}

}  // namespace

IniScan ScanIni(std::string_view bytes, std::size_t maxCleanBytes) {
    IniScan scan;
    scan.clean.reserve(bytes.size());
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);  // a byte-order mark, which Qt skips too
    }
    bool orphaned = false;  // after a bad header, until a good one
    bool full = false;      // past maxCleanBytes
    std::size_t number = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        ++number;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        KeyLine kind = KeyLine::Sound;
        if (Trimmed(line).starts_with('[')) {
            kind = IsHeader(line) ? KeyLine::Sound : KeyLine::Bad;
            orphaned = kind == KeyLine::Bad;
        } else if (orphaned) {
            kind = Trimmed(line).empty() ? KeyLine::Sound : KeyLine::Bad;
        } else if (!Trimmed(line).empty() && !Trimmed(line).starts_with(';')) {
            kind = CheckKeyLine(line.substr(0, std::min(line.size(), kMaxIniLineBytes + 1)));
            if (kind == KeyLine::Sound && line.size() > kMaxIniLineBytes) {
                kind = KeyLine::BadValue;
            }
        }
        const std::size_t kept =
            kind == KeyLine::BadValue ? line.find('=') + 1 + kInvalidIniValue.size() : line.size();
        full = full || (kind != KeyLine::Bad && maxCleanBytes - scan.clean.size() < kept + 1);
        if (full) {
            kind = KeyLine::Bad;
        }
        switch (kind) {
            case KeyLine::Sound:
                scan.clean.append(line);
                break;
            case KeyLine::BadValue:
                scan.clean.append(line.substr(0, line.find('=') + 1));
                scan.clean.append(kInvalidIniValue);
                scan.damaged.push_back(number);
                break;
            case KeyLine::Bad:
                scan.damaged.push_back(number);
                continue;
        }
        scan.clean.push_back('\n');
    }
    return scan;
}

}  // namespace lp
