#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lp {

// What to do with CR and LF found in the bytes: a stream tool shows the server's lines as lines; a field of
// a record (a DNS TXT string) has no lines of its own, and a line end inside it could forge a line.
enum class LineEnds { Keep, Escape };

// Bytes from the network made fit to show in the window, a report or a terminal, losing no character:
// - each line (up to and including its LF) that is valid UTF-8 is read as UTF-8; any other line is read
//   byte by byte as Latin-1, so a server that does not send UTF-8 keeps its accented letters;
// - every control character (C0 but TAB, and when line ends are kept LF and the CR of a CR LF; DEL; C1) is
//   written as a visible "\xHH", a CR alone too ("\x0d"), and the Unicode line and paragraph separators as
//   "\u2028" and "\u2029", so nothing a server sends can move the cursor, clear a terminal or start a line
//   of its own.
// The result is valid UTF-8.
std::string SafeText(std::string_view bytes, LineEnds ends = LineEnds::Keep);

// Bytes from the network as one cell of a list or one field of a record: SafeText with line ends escaped,
// and a tab as "\x09" too, so the text can forge neither a row nor a column of a report (its cells are
// joined by tabs) or of the command line's CSV.
std::string SafeCell(std::string_view bytes);

// SafeText for text that arrives in pieces. Push returns what can be decided so far: every whole line, and
// of an unfinished line all but its last few KiB, so an endless line without a line end is still shown as
// it comes; Finish returns the rest when the stream ends. A CR LF is never split between two results.
class SafeTextStream {
public:
    explicit SafeTextStream(LineEnds ends = LineEnds::Keep) : m_ends(ends) {}

    std::string Push(std::string_view bytes);
    // For a reader that shows what has come whenever the sender pauses: all that is held, but a CR at the
    // very end, which may be the first half of a CR LF.
    std::string Flush();
    std::string Finish();

    // Bytes held back at most, beyond an unfinished character.
    static constexpr std::size_t kHeldBack = 4096;

private:
    LineEnds m_ends;
    std::string m_pending;
};

}  // namespace lp
