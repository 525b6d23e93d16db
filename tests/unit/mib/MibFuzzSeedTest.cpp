#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "mib/SystemTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The fuzz target's seeds run on every build, so its checks hold without a fuzzing build.
TEST(MibParseFuzzSeeds, AllSeedsRunCleanly) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LP_MIB_SEED_DIR)) {
        int error = 0;
        const std::string bytes = lp::mib::ReadProcFile(entry.path().c_str(), error).value_or("");
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  0)
            << entry.path();
        ++count;
    }
    EXPECT_GE(count, 6U);
}

}  // namespace
