#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InOrder.h"

namespace lp {
namespace {

TEST(InOrder, ResultsGoOutInStartOrderWhateverOrderTheyEndIn) {
    const struct {
        const char* name;
        std::vector<std::uint64_t> endOrder;
    } cases[] = {
        {"in order", {0, 1, 2, 3, 4}},
        {"reversed", {4, 3, 2, 1, 0}},
        {"interleaved", {1, 0, 3, 4, 2}},
        {"the first last", {1, 2, 3, 4, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> released;
        auto release = [&released](std::string&& result) { released.push_back(std::move(result)); };
        InOrder<std::string, decltype(release)> order(release);
        for (const std::uint64_t index : c.endOrder) {
            order.Settle(index, "r" + std::to_string(index));
        }
        EXPECT_EQ(released, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"})) << c.name;
        EXPECT_EQ(order.Next(), 5U) << c.name;
        EXPECT_EQ(order.Held(), 0U) << c.name;
    }
}

TEST(InOrder, NothingGoesOutPastAGapAndASecondSettleOfAReleasedResultIsIgnored) {
    std::vector<int> released;
    auto release = [&released](int&& result) { released.push_back(result); };
    InOrder<int, decltype(release)> order(release);
    order.Settle(0, 10);
    order.Settle(2, 12);
    order.Settle(3, 13);
    EXPECT_EQ(released, (std::vector<int>{10}));
    EXPECT_EQ(order.Held(), 2U);
    order.Settle(0, 99);
    EXPECT_EQ(released, (std::vector<int>{10}));
    order.Settle(1, 11);
    EXPECT_EQ(released, (std::vector<int>{10, 11, 12, 13}));
}

}  // namespace
}  // namespace lp
