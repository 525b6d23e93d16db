#include <gtest/gtest.h>

#include <filesystem>

#include "icmp/IcmpMessages.h"

namespace lp {
namespace {

TEST(IcmpNotPermitted, NamesBothRemediesAndTheProgram) {
    const std::string text = IcmpNotPermittedText("/opt/linkprober/bin/linkprober");
    EXPECT_NE(text.find("not permitted for this user"), std::string::npos) << text;
    EXPECT_NE(text.find("sysctl -w net.ipv4.ping_group_range=\"0 2147483647\""), std::string::npos) << text;
    EXPECT_NE(text.find("setcap cap_net_raw+ep /opt/linkprober/bin/linkprober\n"), std::string::npos) << text;
}

TEST(IcmpNotPermitted, DefaultsToTheRunningProgram) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_NE(IcmpNotPermittedText().find("setcap cap_net_raw+ep " + self + "\n"), std::string::npos);
}

}  // namespace
}  // namespace lp
