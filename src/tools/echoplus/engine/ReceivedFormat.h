#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lp::echoplus {

// One read of what the server sent, as "Recieved:" shows it: the octets as they came (a zero octet ends
// nothing: it is shown like any control character, see SafeText), or in the hexadecimal view rows of 16
// octets, offsets counted from 0 for each read, each row ended by CR LF.
std::string FormatRead(std::string_view data, bool hex);

// Rows "oooooo xx xx xx xx xx xx xx xx   xx xx xx xx xx xx xx xx   cccccccccccccccc\r\n"; positions past
// the end are blank and have no character; octets that are not printable show as ".".
std::string HexRows(std::string_view data);

// The line ends of safe text (SafeText, which leaves a CR raw only before an LF) as a text field keeps
// them: each CR LF one line feed.
std::string TextFieldLines(std::string_view safeText);

// The most received text a session keeps (the oldest part goes first).
inline constexpr std::size_t kMaxReceivedBytes = 2 * 1024 * 1024;

// The received text a session keeps: when it passes `limit` octets the oldest part goes, so that the newest
// three quarters of the limit stay, and the text starts with kCutNote.
class BoundedText final {
public:
    static constexpr const char* kCutNote = "[Earlier data was cut; only the latest part is kept.]\r\n";

    explicit BoundedText(std::size_t limit) : m_limit(limit) {}
    void Append(std::string_view text);
    bool WasCut() const { return m_cut; }
    // The note (once cut) and the kept text.
    std::string Text() const;

private:
    std::size_t m_limit;
    bool m_cut = false;
    std::string m_text;
};

}  // namespace lp::echoplus
