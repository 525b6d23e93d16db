#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lp::test {

// What a hostile text server sends, as one line ended by CR LF: terminal escapes (clear the screen, set
// the window title with a bell), a line end of CR alone, a zero octet, and Latin-1 text that is not UTF-8
// ("Müller" and every character from U+00A0 to U+00FF), then the word "end".
inline std::string HostileLine() {
    std::string line = "esc \x1b[2J\x1b]0;owned\x07 cr\rnul ";
    line += '\0';
    line += " latin M\xfcller ";
    for (int c = 0xA0; c <= 0xFF; ++c) {
        line += static_cast<char>(c);
    }
    return line + " end\r\n";
}

// The Latin-1 characters of HostileLine as UTF-8, the way they must be shown.
inline std::string HostileLatin1AsUtf8() {
    std::string text = "M\xc3\xbcller ";
    for (int c = 0xA0; c <= 0xFF; ++c) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

// The visible forms the escapes and the zero octet of HostileLine must take.
inline constexpr const char* kShownEscapes[] = {"\\x1b[2J\\x1b]0;owned\\x07", "\\x00"};

// Empty when the UTF-8 text holds no raw control character (C0 but TAB, LF and the CR of CR LF; DEL; C1);
// otherwise where the first one is.
inline std::string FirstRawControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        const bool crLf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((c < 0x20 && c != '\t' && c != '\n' && !crLf) || c == 0x7F || c1) {
            char where[64];
            std::snprintf(where, sizeof where, "octet 0x%02x at %zu", c1 ? 0xC2 : c, i);
            return where;
        }
    }
    return std::string();
}

}  // namespace lp::test
