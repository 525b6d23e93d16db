#include <gtest/gtest.h>

#include <optional>

#include "tools/ping/engine/PingRow.h"

namespace lp::ping {
namespace {

constexpr std::uint32_t kFar = 0xC6336402;  // 198.51.100.2

PingRow Row(std::uint64_t number, std::optional<std::uint32_t> timeMs, const std::string& name = "") {
    PingRow row;
    row.number = number;
    row.replied = timeMs.has_value();
    row.address = IpAddress::FromV4(timeMs ? kFar : 0);
    row.timeMs = timeMs.value_or(0);
    row.hostName = name;
    return row;
}

TEST(PingRow, Cells) {
    const struct {
        PingRow row;
        ListRow cells;
    } cases[] = {
        {Row(12, 3, "far.lp.test"), {" 12 ", "198.51.100.2", "far.lp.test", "   3 ms"}},
        {Row(1, 1500), {" 1 ", "198.51.100.2", "", " 1500 ms"}},
        {Row(1000, std::nullopt), {" 1000 ", "No Reply", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellsOf(c.row), c.cells);
    }
}

}  // namespace
}  // namespace lp::ping
