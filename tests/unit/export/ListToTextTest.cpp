// The list rendering shared by every report with a result list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ListToText.h"

namespace {

using lp::ListRow;

std::string Render(const ListRow& headers, const std::vector<ListRow>& rows) {
    std::string text = "Title\r\n\r\n";  // the list is appended to what is already there
    lp::ListToText(text, headers, rows);
    return text;
}

TEST(ListToText, EveryFieldIsFollowedByATabAndEveryLineByCrLf) {
    EXPECT_EQ(Render({"IP Address", "Host Name", "Status", "Time"},
                     {{"192.0.2.1", "a.example", "Up", "1"}, {"192.0.2.2", "", "", "2"}}),
              "Title\r\n\r\n"
              "IP Address\tHost Name\tStatus\tTime\t\r\n"
              "192.0.2.1\ta.example\tUp\t1\t\r\n"
              "192.0.2.2\t\t\t2\t\r\n");
}

TEST(ListToText, RowsHaveAsManyFieldsAsTheHeader) {
    struct Case {
        const char* name;
        std::vector<ListRow> rows;
        std::string lines;
    };
    const std::vector<Case> cases{
        {"no rows", {}, ""},
        {"short row", {{"x"}}, "x\t\t\r\n"},
        {"long row", {{"x", "y", "z", "w"}}, "x\ty\t\r\n"},
        {"empty row", {{}}, "\t\t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        lp::ListToText(text, {"A", "B"}, c.rows);
        EXPECT_EQ(text, "A\tB\t\r\n" + c.lines);
    }
}

TEST(ListToText, AListWithoutColumnsGivesEmptyLines) {
    std::string text;
    lp::ListToText(text, {}, {{"ignored"}, {}});
    EXPECT_EQ(text, "\r\n\r\n\r\n");
}

TEST(ListToText, CellsAndTitlesAreCutAt255Characters) {
    const std::string fits(255, 'a');
    const std::string longer = fits + "bcd";
    std::string text;
    lp::ListToText(text, {longer}, {{longer}, {fits}});
    EXPECT_EQ(text, fits + "\t\r\n" + fits + "\t\r\n" + fits + "\t\r\n");
}

TEST(ListToText, ACutNeverSplitsACharacter) {
    // 254 ASCII characters, then two-byte and three-byte characters: the 255th character is kept whole.
    const std::string head(254, 'a');
    EXPECT_EQ(lp::ListCell(head + "\xC3\xA9" + "\xE2\x82\xAC"), head + "\xC3\xA9");
    EXPECT_EQ(lp::ListCell(head + "\xE2\x82\xAC" + "x"), head + "\xE2\x82\xAC");
    // Stray continuation bytes belong to the character before them; bytes that start nothing count alone.
    EXPECT_EQ(lp::ListCell(std::string(300, '\xFF')), std::string(255, '\xFF'));
    EXPECT_EQ(lp::ListCell(""), "");
}

}  // namespace
