#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lp::servicescan {

// A reply line is cut off after this many bytes when no CR LF comes first.
inline constexpr std::size_t kLineLimit = 254;

// Gathers one reply line from what a stream has waiting, without ever taking a byte of the next line:
// the scan looks at the waiting bytes (a peek), Take says how many of them belong to this line, and only
// those are then read from the socket. A line ends after its CR LF, at kLineLimit bytes, or when the
// stream has nothing more to give (closed, or the wait ran out): then it is whatever was gathered.
class LineReader final {
public:
    // At most this many waiting bytes are worth a look now.
    std::size_t Room() const noexcept { return kLineLimit - m_line.size(); }
    // Takes the waiting bytes that belong to the line (up to and including a CR LF, within Room()) and
    // returns how many that is. A CR at the end of an earlier piece and an LF at the start of this one
    // make a CR LF as well.
    std::size_t Take(std::string_view waiting);
    bool Complete() const noexcept;
    const std::string& Line() const noexcept { return m_line; }
    void Reset() { m_line.clear(); }

private:
    std::string m_line;
};

}  // namespace lp::servicescan
