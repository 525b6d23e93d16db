#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadSeed(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

// The fuzz target's seeds run on every build, so its checks hold without a fuzzing build.
TEST(DnsReplyFuzzSeeds, AllSeedsRunCleanly) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LP_DNS_SEED_DIR)) {
        const std::vector<std::uint8_t> bytes = ReadSeed(entry.path());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 10U);
}

}  // namespace
