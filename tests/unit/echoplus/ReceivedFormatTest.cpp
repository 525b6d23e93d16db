// What "Recieved:" shows for one read: every octet as text, or hexadecimal rows; and the bound.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/SafeText.h"
#include "tools/echoplus/engine/ReceivedFormat.h"

namespace {

using lp::echoplus::BoundedText;
using lp::echoplus::FormatRead;
using lp::echoplus::HexRows;

std::string Blanks(int groups) {
    return std::string(static_cast<std::size_t>(groups) * 3, ' ');
}

TEST(HexRows, ThreeOctetsMakeOneRowPaddedToSixteenPositions) {
    EXPECT_EQ(HexRows("ABC"), "000000 41 42 43" + Blanks(5) + "   " + Blanks(8) + "   " + "ABC\r\n");
}

TEST(HexRows, RowsOfSixteenWithTheirOffsetAndDotsForWhatIsNotPrintable) {
    const std::string data = std::string("0123456789abcdef", 16) + std::string("\0\x1f\x7f\x80\xff ~", 7);
    EXPECT_EQ(HexRows(data),
              "000000 30 31 32 33 34 35 36 37    38 39 61 62 63 64 65 66   0123456789abcdef\r\n"
              "000010 00 1f 7f 80 ff 20 7e" +
                  Blanks(1) + "   " + Blanks(8) + "   " + "..... ~\r\n");
    EXPECT_EQ(HexRows(""), "");
}

TEST(FormatRead, TextKeepsEveryOctetAndHexShowsEverything) {
    const std::string data("ab\0cd", 5);
    EXPECT_EQ(FormatRead(data, false), data) << "a zero octet ends nothing";
    EXPECT_EQ(FormatRead("line\r\n", false), "line\r\n");
    EXPECT_EQ(FormatRead(data, true), HexRows(data));
}

// Received text goes through SafeTextStream, then to the field: a CR alone is shown, never taken as a line
// end (raw, it would take the cursor back over the line), and a CR LF split between two reads is one line
// feed.
TEST(TextFieldLines, CrLfAndLfAreLineFeedsAndACrAloneIsShown) {
    lp::SafeTextStream stream;
    const auto field = [&stream](std::string_view read) {
        std::string shown = stream.Push(read);
        shown += stream.Flush();
        return lp::echoplus::TextFieldLines(shown);
    };
    EXPECT_EQ(field("a\r\nb\rc\nd"), "a\nb\\x0dc\nd");
    EXPECT_EQ(field("split\r"), "split");
    EXPECT_EQ(field("\nnext"), "\nnext") << "the LF of a CR LF split between two reads";
    EXPECT_EQ(field("\r\r\n\n"), "\\x0d\n\n");
    std::string last = stream.Push("end\r");
    last += stream.Finish();
    EXPECT_EQ(lp::echoplus::TextFieldLines(last), "end\\x0d");
}

TEST(BoundedText, KeepsTheNewestPartBehindANoteOnceTooLong) {
    BoundedText text(100);
    text.Append(std::string(60, 'a'));
    text.Append(std::string(40, 'b'));
    EXPECT_FALSE(text.WasCut());
    EXPECT_EQ(text.Text(), std::string(60, 'a') + std::string(40, 'b'));

    text.Append("c");
    EXPECT_TRUE(text.WasCut());
    EXPECT_EQ(text.Text(), BoundedText::kCutNote + std::string(34, 'a') + std::string(40, 'b') + "c");
    for (int i = 0; i < 1000; ++i) {
        text.Append("0123456789");
    }
    EXPECT_LE(text.Text().size(), std::string(BoundedText::kCutNote).size() + 100);
    EXPECT_EQ(text.Text().substr(text.Text().size() - 10), "0123456789");
}

}  // namespace
