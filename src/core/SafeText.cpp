#include "core/SafeText.h"

#include <cstdint>

namespace lp {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Length of the UTF-8 sequence that starts with lead, 0 when lead cannot start one (RFC 3629 4).
std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of the well-formed sequence at bytes[at], kInvalid when there is none (overlong forms,
// surrogates and values above U+10FFFF included); length gets the sequence's length.
char32_t DecodeAt(std::string_view bytes, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    length = SequenceLength(lead);
    if (length == 0 || at + length > bytes.size()) {
        return kInvalid;
    }
    if (length == 1) {
        return lead;
    }
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
            return kInvalid;
        }
        point = point << 6 | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return kInvalid;
    }
    return point;
}

bool IsPlainAscii(char byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

// How many bytes from at on are printable ASCII, which every rule below leaves as it is.
std::size_t PlainRun(std::string_view bytes, std::size_t at) {
    std::size_t end = at;
    while (end < bytes.size() && IsPlainAscii(bytes[end])) {
        ++end;
    }
    return end - at;
}

bool IsUtf8(std::string_view bytes) {
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        if (const std::size_t plain = PlainRun(bytes, at); plain > 0) {
            length = plain;
            continue;
        }
        if (DecodeAt(bytes, at, length) == kInvalid) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// A CR comes here only when it is not part of a line's closing CR LF (AppendLine keeps that one).
void AppendShown(std::string& out, char32_t point, LineEnds ends) {
    static constexpr char kHex[] = "0123456789abcdef";
    const bool control = (point < 0x20 && point != '\t' && !(point == '\n' && ends == LineEnds::Keep)) ||
                         (point >= 0x7F && point <= 0x9F);
    if (control) {
        out += "\\x";
        out += kHex[point >> 4];
        out += kHex[point & 0xF];
    } else if (point == 0x2028 || point == 0x2029) {
        out += point == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
        AppendUtf8(out, point);
    }
}

void AppendLine(std::string& out, std::string_view line, LineEnds ends) {
    const bool utf8 = IsUtf8(line);
    // Of the CRs only that of a closing CR LF ends the line: a CR alone would take a terminal's cursor back
    // to the start of the line, and what follows would write over what the line said.
    const std::size_t lineEndCr =
        ends == LineEnds::Keep && line.ends_with("\r\n") ? line.size() - 2 : std::string_view::npos;
    for (std::size_t at = 0, length = 0; at < line.size(); at += length) {
        if (const std::size_t plain = PlainRun(line, at); plain > 0) {
            out.append(line.substr(at, plain));
            length = plain;
        } else if (at == lineEndCr) {
            out += '\r';
            length = 1;
        } else if (utf8) {
            AppendShown(out, DecodeAt(line, at, length), ends);
        } else {
            AppendShown(out, static_cast<std::uint8_t>(line[at]), ends);
            length = 1;
        }
    }
}

// How many bytes at the end of text could still become a well-formed character with more bytes.
std::size_t UnfinishedTail(std::string_view text) {
    const std::size_t limit = text.size() < 3 ? text.size() : 3;
    for (std::size_t back = 1; back <= limit; ++back) {
        const auto byte = static_cast<std::uint8_t>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = SequenceLength(byte);
            return length > back ? back : 0;
        }
    }
    return 0;
}

}  // namespace

std::string SafeText(std::string_view bytes, LineEnds ends) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        AppendLine(out, bytes.substr(0, length), ends);
        bytes.remove_prefix(length);
    }
    return out;
}

std::string SafeCell(std::string_view bytes) {
    std::string cell;
    for (const char c : SafeText(bytes, LineEnds::Escape)) {
        if (c == '\t') {
            cell += "\\x09";
        } else {
            cell += c;
        }
    }
    return cell;
}

std::string SafeTextStream::Push(std::string_view bytes) {
    m_pending.append(bytes);
    std::string out;
    const std::size_t lastLineEnd = m_pending.rfind('\n');
    std::size_t decided = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    if (m_pending.size() - decided > kHeldBack) {
        decided = m_pending.size() - UnfinishedTail(m_pending);
        // A CR at the end may yet be the first half of a CR LF.
        if (decided == m_pending.size() && m_pending.back() == '\r') {
            --decided;
        }
    }
    out = SafeText(std::string_view(m_pending).substr(0, decided), m_ends);
    m_pending.erase(0, decided);
    return out;
}

std::string SafeTextStream::Flush() {
    const std::size_t decided =
        !m_pending.empty() && m_pending.back() == '\r' ? m_pending.size() - 1 : m_pending.size();
    std::string out = SafeText(std::string_view(m_pending).substr(0, decided), m_ends);
    m_pending.erase(0, decided);
    return out;
}

std::string SafeTextStream::Finish() {
    std::string out = SafeText(m_pending, m_ends);
    m_pending.clear();
    return out;
}

}  // namespace lp
