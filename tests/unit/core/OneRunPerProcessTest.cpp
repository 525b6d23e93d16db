#include <gtest/gtest.h>

#include <optional>

#include "core/OneRunPerProcess.h"

namespace lp {
namespace {

struct FirstTool;
struct SecondTool;

TEST(OneRunPerProcess, OneRunPerToolAtATimeAndTheFlagIsFreedWhenTheRunEnds) {
    std::optional<OneRunPerProcess<FirstTool>> first(std::in_place);
    ASSERT_TRUE(first->Owned());
    {
        const OneRunPerProcess<FirstTool> second;
        EXPECT_FALSE(second.Owned());
        const OneRunPerProcess<SecondTool> other;
        EXPECT_TRUE(other.Owned()) << "another tool's run is not held back";
    }
    EXPECT_FALSE(OneRunPerProcess<FirstTool>().Owned()) << "a refused run must not free the owner's flag";
    first.reset();
    EXPECT_TRUE(OneRunPerProcess<FirstTool>().Owned());
}

}  // namespace
}  // namespace lp
