#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lp::echoplus {

enum class SendMode {
    OnEnter,        // a line goes out when Enter is typed (or the line buffer is full)
    EachCharacter,  // every typed character goes out at once
    AutoGenerate,   // as EachCharacter; the letter generator types as well
};

// Turns typed characters into the writes a session sends: one write is one send (one datagram over UDP).
class TypingEncoder final {
public:
    static constexpr std::size_t kLineBytes = 512;
    static constexpr char kEnter = '\r';  // what the Enter key types

    TypingEncoder(SendMode mode, bool crlf) : m_mode(mode), m_crlf(crlf) {}

    // One typed character (its octets; kEnter for Enter), repeat times, the key's repeat count. One key
    // never adds more than kLineBytes octets. Enter sends line feed, or carriage return and line feed with
    // crlf. Returns the writes to send now, in order.
    std::vector<std::string> Type(std::string_view character, int repeat = 1);

    // The line typed so far and not yet sent (OnEnter mode).
    const std::string& PendingLine() const { return m_line; }

private:
    std::string Expand(std::string_view character, int repeat) const;

    SendMode m_mode;
    bool m_crlf;
    std::string m_line;
};

}  // namespace lp::echoplus
