#include "settings/IniScan.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <string>
#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::string bytes;
    std::string clean;
    std::vector<std::size_t> damaged;
};

std::string operator""_b(const char* text, std::size_t size) {
    return std::string(text, size);  // NULs included
}

const ScanCase kCases[] = {
    {"what Qt writes",
     "[%General]\nLastTool=3\n\n[Echo%20Plus]\nPort=\"a,b;c\"\nX=two\\nl\\x1 \\\"q\\\"\n",
     "[%General]\nLastTool=3\n\n[Echo%20Plus]\nPort=\"a,b;c\"\nX=two\\nl\\x1 \\\"q\\\"\n",
     {}},
    {"escaped at, a NUL string, no value",
     "[P]\nA=@@x\nB=@String(\\0z)\nC=@Invalid()\nD=\n",
     "[P]\nA=@@x\nB=@String(\\0z)\nC=@Invalid()\nD=\n",
     {}},
    {"UTF-8 kept, CR LF ends read",
     "[P]\r\nA=h\xC3\xB4te \xF0\x9F\x93\xA1\r\n",
     "[P]\nA=h\xC3\xB4te \xF0\x9F\x93\xA1\n",
     {}},
    {"unmatched quote costs its value alone",
     "[P]\nA=\"x\nB=1\n[Q]\nC=2\n",
     "[P]\nA=@Invalid()\nB=1\n[Q]\nC=2\n",
     {2}},
    {"trailing escape would join the next line", "[P]\nA=x\\\nB=1\n", "[P]\nA=@Invalid()\nB=1\n", {2}},
    {"a list and typed variants",
     "[P]\nA=a, b\nB=@Variant(\\0\\0)\nC=@ByteArray(x)\nD=\"a, b\"\n",
     "[P]\nA=@Invalid()\nB=@Invalid()\nC=@Invalid()\nD=\"a, b\"\n",
     {2, 3, 4}},
    {"control bytes and bad UTF-8 in values",
     "[P]\nA=\x01\nB=\xC3\x28\nC=\xED\xA0\x80\nD=\xC0\xAF\nE=x\0y\n"_b,
     "[P]\nA=@Invalid()\nB=@Invalid()\nC=@Invalid()\nD=@Invalid()\nE=@Invalid()\n",
     {2, 3, 4, 5, 6}},
    {"garbage lines in the middle",
     "[P]\nA=1\n\x01\x02\xFF\n=x\n\xFF=1\nno equals\n[Q]\nB=2\n",
     "[P]\nA=1\n[Q]\nB=2\n",
     {3, 4, 5, 6}},
    {"a bad header takes its lines with it",
     "[P]\nA=1\n[Q\nB=2\n\n[R]x\nC=3\n[S]\nD=4\n",
     "[P]\nA=1\n\n[S]\nD=4\n",
     {3, 4, 6, 7}},
    {"header of control bytes", "[\0\0]\nA=1\n[P]\nB=2\n"_b, "[P]\nB=2\n", {1, 2}},
    {"huge value",
     "[P]\nA=" + std::string(lp::kMaxIniLineBytes, 'x') + "\nB=1\n",
     "[P]\nA=@Invalid()\nB=1\n",
     {2}},
    {"byte-order mark and comments", "\xEF\xBB\xBF[P]\n; note\nA=1", "[P]\n; note\nA=1\n", {}},
};

class IniScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(IniScanTest, KeepsWhatCanBeReadAndNamesTheDamagedLines) {
    const lp::IniScan scan = lp::ScanIni(GetParam().bytes);
    EXPECT_EQ(scan.clean, GetParam().clean);
    EXPECT_EQ(scan.damaged, GetParam().damaged);
    EXPECT_EQ(scan.Damaged(), !GetParam().damaged.empty());
    // What is kept is whole: a second scan finds nothing more.
    EXPECT_FALSE(lp::ScanIni(scan.clean).Damaged());
}

INSTANTIATE_TEST_SUITE_P(Table, IniScanTest, testing::ValuesIn(kCases), testhelpers::RowName());

// A repair keeps no more than it is given room for: the lines from the first that does not fit on are left
// out, so that none lands under another section's header.
TEST(IniScanBudget, LinesPastTheRoomAreLeftOutFromTheFirstThatDoesNotFit) {
    const std::string bytes = "[A]\nk=1\n[B]\nlong=xxxxxxxx\nk=2\nv=\x01\n";
    const struct {
        std::size_t room;
        std::string clean;
        std::vector<std::size_t> damaged;
    } cases[] = {
        {1000, "[A]\nk=1\n[B]\nlong=xxxxxxxx\nk=2\nv=@Invalid()\n", {6}},
        {26, "[A]\nk=1\n[B]\nlong=xxxxxxxx\n", {5, 6}},
        {25, "[A]\nk=1\n[B]\n", {4, 5, 6}},  // k=2 would fit, but under [B] without what precedes it
        {11, "[A]\nk=1\n", {3, 4, 5, 6}},
        {0, "", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        const lp::IniScan scan = lp::ScanIni(bytes, c.room);
        EXPECT_EQ(scan.clean, c.clean) << c.room;
        EXPECT_EQ(scan.damaged, c.damaged) << c.room;
        EXPECT_LE(scan.clean.size(), c.room);
    }
}

}  // namespace
