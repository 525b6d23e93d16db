#include "tools/echoplus/engine/ReceivedFormat.h"

namespace lp::echoplus {
namespace {

constexpr std::size_t kRowOctets = 16;
constexpr std::size_t kHalfRow = 8;

bool IsPrintable(unsigned char octet) {
    return octet >= 0x20 && octet < 0x7f;
}

void AppendHex(std::string& out, std::size_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xf];
    }
}

void AppendRow(std::string& out, std::size_t offset, std::string_view row) {
    AppendHex(out, offset, 6);
    for (std::size_t i = 0; i < kRowOctets; ++i) {
        if (i == kHalfRow) {
            out += "   ";
        }
        if (i < row.size()) {
            out += ' ';
            AppendHex(out, static_cast<unsigned char>(row[i]), 2);
        } else {
            out += "   ";
        }
    }
    out += "   ";
    for (const char c : row) {
        out += IsPrintable(static_cast<unsigned char>(c)) ? c : '.';
    }
    out += "\r\n";
}

}  // namespace

std::string HexRows(std::string_view data) {
    std::string out;
    for (std::size_t offset = 0; offset < data.size(); offset += kRowOctets) {
        AppendRow(out, offset, data.substr(offset, kRowOctets));
    }
    return out;
}

std::string FormatRead(std::string_view data, bool hex) {
    return hex ? HexRows(data) : std::string(data);
}

std::string TextFieldLines(std::string_view safeText) {
    std::string out;
    out.reserve(safeText.size());
    for (std::size_t i = 0; i < safeText.size(); ++i) {
        if (!(safeText[i] == '\r' && i + 1 < safeText.size() && safeText[i + 1] == '\n')) {
            out += safeText[i];
        }
    }
    return out;
}

void BoundedText::Append(std::string_view text) {
    m_text += text;
    if (m_text.size() > m_limit) {
        m_text.erase(0, m_text.size() - m_limit / 4 * 3);
        m_cut = true;
    }
}

std::string BoundedText::Text() const {
    return m_cut ? kCutNote + m_text : m_text;
}

}  // namespace lp::echoplus
