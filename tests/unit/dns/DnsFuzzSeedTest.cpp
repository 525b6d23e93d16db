#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int DnsStreamFuzzInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadSeed(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

using FuzzTarget = int (*)(const std::uint8_t*, std::size_t);

std::size_t RunSeeds(const char* folder, FuzzTarget target) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<std::uint8_t> bytes = ReadSeed(entry.path());
        EXPECT_EQ(target(bytes.data(), bytes.size()), 0) << entry.path();
        ++count;
    }
    return count;
}

// The fuzz targets' seeds run on every build, so their checks hold without a fuzzing build.
TEST(DnsReplyFuzzSeeds, AllSeedsRunCleanly) {
    EXPECT_GE(RunSeeds(LP_DNS_SEED_DIR, &LLVMFuzzerTestOneInput), 10U);
}

TEST(DnsStreamFuzzSeeds, AllSeedsRunCleanly) {
    EXPECT_GE(RunSeeds(LP_DNS_STREAM_SEED_DIR, &DnsStreamFuzzInput), 5U);
}

}  // namespace
