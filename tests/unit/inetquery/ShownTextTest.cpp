// A text service's answer made result text piece by piece, as it arrives: the pieces may split a line end,
// a character or a line that is not UTF-8, and the text must come out as if it had arrived whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/StreamQuery.h"

namespace {

TEST(ShownTextStream, PiecesGiveWhatTheWholeWouldGive) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"CR LF split between pieces", {"a\r", "\nb"}, "a\r\nb"},
        // A CR alone is no line end: shown as such, it cannot take a terminal's cursor back over the line.
        {"every kind of line end", {"lf\ncr\rcrlf\r\n\r\rend\r"}, "lf\r\ncr\\x0dcrlf\r\n\\x0d\\x0dend\\x0d"},
        {"CR alone at the end of a piece", {"a\r", "b\r", "\r\n"}, "a\\x0db\\x0d\r\n"},
        {"escapes and a zero octet", {std::string("\x1b[2J\0x", 6)}, "\\x1b[2J\\x00x"},
        {"UTF-8 character split", {"caf\xc3", "\xa9\n"}, "caf\xc3\xa9\r\n"},
        {"Latin-1 line whose first piece looks like UTF-8",
         {"\xc3\xa9t\xc3", "\xa9 M\xfcller\n"},
         "\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9 M\xc3\xbcller\r\n"},
        {"no line end at the close", {"last words"}, "last words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp::ShownTextStream stream;
        std::string shown;
        for (const std::string& piece : c.pieces) {
            shown += stream.Push(piece);
        }
        shown += stream.Finish();
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
