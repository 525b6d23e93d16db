#include "core/RowTable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/TerminalProgress.h"
#include "core/ProgressText.h"

namespace lp {
namespace {

TEST(RowTable, KeepsEveryCellAsGivenAndRendersAsThePlainRowsDo) {
    const std::vector<ListRow> rows{
        {" 1 ", "198.51.100.1", "", "No Reply", ""},
        {" 2 ", "2001:db8::ffff", "h\xC3\xA9te.example", " 12 ms", "2001:db8::ffff"},
        {" 3 ", "short"},                                  // padded with empty cells
        {" 4 ", "a", "b", "c", "d", "cut"},                // cut at the table's columns
        {"", std::string("nul\0inside", 10), "", "", ""},  // bytes, not C strings
    };
    RowTable table(5);
    for (const ListRow& row : rows) {
        table.Add(row);
    }
    ASSERT_EQ(table.Size(), rows.size());
    EXPECT_EQ(table.Row(1), rows[1]);
    EXPECT_EQ(table.Row(2), (ListRow{" 3 ", "short", "", "", ""}));
    EXPECT_EQ(table.Row(3), (ListRow{" 4 ", "a", "b", "c", "d"}));
    EXPECT_EQ(table.Cell(4, 1).size(), 10u);

    const ListRow headers{" # ", "IP Address", "Internet Name", "Response Time", "Responding Address"};
    std::string fromTable;
    ListToText(fromTable, headers, table);
    std::string fromRows;
    ListToText(fromRows, headers, table.Rows());
    EXPECT_EQ(fromTable, fromRows);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    table.Add({"again"});
    EXPECT_EQ(table.Row(0), (ListRow{"again", "", "", "", ""}));
}

TEST(RowTable, PlainRowsConvertWithTheWidestRowsColumns) {
    const RowTable table(std::vector<ListRow>{{"a"}, {"b", "c", "d"}});
    EXPECT_EQ(table.Columns(), 3u);
    EXPECT_EQ(table.Row(0), (ListRow{"a", "", ""}));
}

TEST(ProgressText, SaysDoneOfTotalAndTheTimeLeftAtThePaceSoFar) {
    using std::chrono::milliseconds;
    const struct {
        std::uint64_t done;
        std::uint64_t total;
        milliseconds elapsed;
        const char* text;
    } cases[] = {
        {0, 65536, milliseconds(0), "0/65536"},
        {1, 4, milliseconds(1000), "1/4, 0:03 left"},
        {32768, 65536, milliseconds(90'000), "32768/65536, 1:30 left"},
        {1, 1000, milliseconds(4000), "1/1000, 1:06:36 left"},
        {999, 1000, milliseconds(1), "999/1000, 0:01 left"},  // a moment left is not 0:00
        {4, 4, milliseconds(5000), "4/4"},
        {0, 0, milliseconds(0), "0/0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressText(c.done, c.total, c.elapsed), c.text);
    }
}

TEST(TerminalProgress, DrawsInPlaceUpToTheTotalAndTakesTheLineAwayOrSaysNothing) {
    std::ostringstream shown;
    {
        cli::TerminalProgress progress(shown, true);
        progress.Update(0, 3);
        progress.Update(1, 3);  // within the redraw interval: skipped
        progress.Update(3, 3);
    }
    EXPECT_EQ(shown.str(), "\r\x1b[K0/3\r\x1b[K3/3\r\x1b[K");

    std::ostringstream hidden;
    {
        cli::TerminalProgress progress(hidden, false);
        progress.Update(0, 3);
        progress.Update(3, 3);
    }
    EXPECT_TRUE(hidden.str().empty());
    EXPECT_FALSE(cli::TerminalProgress::ShownOn(hidden)) << "only the process's own standard error";
}

}  // namespace
}  // namespace lp
