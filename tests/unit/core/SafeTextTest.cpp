#include "core/SafeText.h"

#include <gtest/gtest.h>

#include <string>

namespace lp {
namespace {

using namespace std::string_literals;

struct SafeCase {
    std::string bytes;
    LineEnds ends;
    std::string shown;
};

const SafeCase kCases[] = {
    {"plain text\tcolumns\r\n", LineEnds::Keep, "plain text\tcolumns\r\n"},
    // Escape sequences, NUL, DEL and a C1 CSI are shown, never passed on.
    {"\x1b[2J\x1b]0;title\x07", LineEnds::Keep, "\\x1b[2J\\x1b]0;title\\x07"},
    {"a\0b\x7f"s, LineEnds::Keep, "a\\x00b\\x7f"},
    {"\xc2\x9b"
     "31m",
     LineEnds::Keep, "\\x9b31m"},
    // Only the CR of a CR LF ends a line: a CR alone would take a terminal's cursor back over the line.
    {"ok\rforged\r\nnext\n", LineEnds::Keep, "ok\\x0dforged\r\nnext\n"},
    {"two\r\r\nend\r", LineEnds::Keep, "two\\x0d\r\nend\\x0d"},
    {"M\xfcller\r\xe9\r\n", LineEnds::Keep, "M\xc3\xbcller\\x0d\xc3\xa9\r\n"},
    // A record's field has no lines: a line end inside it could start a forged report line.
    {"v=spf1\r\nName=evil  Type=A", LineEnds::Escape, "v=spf1\\x0d\\x0aName=evil  Type=A"},
    {"line\xe2\x80\xa8next", LineEnds::Keep, "line\\u2028next"},
    // UTF-8 stays UTF-8; a line that is not UTF-8 is Latin-1, decided line by line.
    {"M\xc3\xbcller\n", LineEnds::Keep, "M\xc3\xbcller\n"},
    {"M\xfcller\nM\xc3\xbcller", LineEnds::Keep, "M\xc3\xbcller\nM\xc3\xbcller"},
    {"caf\xe9 \xc3\xa9", LineEnds::Keep, "caf\xc3\xa9 \xc3\x83\xc2\xa9"},
    // Ill-formed UTF-8 (overlong, surrogate, beyond U+10FFFF, cut short) is not taken as UTF-8.
    {"\xc0\xaf", LineEnds::Keep, "\xc3\x80\xc2\xaf"},
    {"\xed\xa0\x80", LineEnds::Keep, "\xc3\xad\xc2\xa0\\x80"},
    {"\xf4\x90\x80\x80", LineEnds::Keep, "\xc3\xb4\\x90\\x80\\x80"},
    {"\xe2\x82", LineEnds::Keep, "\xc3\xa2\\x82"},
    {"\xf0\x9f\x98\x80 ok", LineEnds::Keep, "\xf0\x9f\x98\x80 ok"},
    {"", LineEnds::Keep, ""},
};

TEST(SafeTextTest, ShowsEveryCharacterAndNoControl) {
    for (const SafeCase& c : kCases) {
        EXPECT_EQ(SafeText(c.bytes, c.ends), c.shown) << c.bytes;
    }
}

TEST(SafeTextTest, EveryByteValueComesOutAsPrintableUtf8) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string shown = SafeText(all, LineEnds::Escape);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 && byte != '\t') << int(byte);
        EXPECT_NE(byte, 0x7f);
    }
    // 0xFC read as Latin-1 among the rest: the line is not UTF-8.
    EXPECT_NE(shown.find("\xc3\xbc"), std::string::npos);
}

// The stream gives the same text as the whole, however the bytes are cut.
TEST(SafeTextTest, StreamMatchesWholeTextForAnyCut) {
    const std::string text =
        "first \x1b[1m line\r\nM\xfcller\nsmile \xf0\x9f\x98\x80 end\rcr\r\r\ncaf\xc3\xa9\r";
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        SafeTextStream stream;
        std::string shown;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            shown += stream.Push(text.substr(at, piece));
        }
        shown += stream.Finish();
        EXPECT_EQ(shown, SafeText(text)) << "pieces of " << piece;
    }
}

// An endless line is shown as it comes, and a character cut by a piece boundary is not broken.
TEST(SafeTextTest, StreamHoldsBackLittleOfAnEndlessLine) {
    SafeTextStream stream;
    std::string shown;
    const std::string piece = "\xc3\xa9" + std::string(999, 'x');  // 1001 octets: pieces cut the é
    std::size_t sent = 0;
    for (int i = 0; i < 1000; ++i) {
        shown += stream.Push(piece);
        sent += piece.size();
        EXPECT_LE(sent - shown.size(), SafeTextStream::kHeldBack + piece.size());
    }
    shown += stream.Finish();
    std::string whole;
    for (int i = 0; i < 1000; ++i) {
        whole += piece;
    }
    EXPECT_EQ(shown, whole);
}

// A CR at the end of what is decided of an endless line may be half of a CR LF: it waits for the next
// piece.
TEST(SafeTextTest, StreamKeepsACrLfSplitInsideAnEndlessLine) {
    SafeTextStream stream;
    const std::string line(2 * SafeTextStream::kHeldBack, 'x');
    std::string shown = stream.Push(line + "\r");
    shown += stream.Push("\nnext\r");
    shown += stream.Push(line);
    shown += stream.Finish();
    EXPECT_EQ(shown, line + "\r\nnext\\x0d" + line);
}

}  // namespace
}  // namespace lp
