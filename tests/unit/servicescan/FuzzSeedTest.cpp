#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The fuzz target's seeds keep the line reader's rules on every build, not only in the fuzz runs.
TEST(ProbeLineFuzzSeeds, EverySeedKeepsTheRules) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LP_PROBE_LINE_SEED_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 6U);
}

}  // namespace
