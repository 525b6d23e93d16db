#include "tools/throughput/engine/ObjectScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lp::throughput {
namespace {

using Found = std::vector<std::string>;

struct ScanCase {
    const char* document;
    Found found;
};

const ScanCase kCases[] = {
    // The attribute names in any case; quoted values whole, in document order.
    {R"(<img src="a.png"><body BACKGROUND="b.jpg">)", {"a.png", "b.jpg"}},
    {R"(<frame src="f.html"><applet codebase="/classes/"><div style=x url="u.css">)",
     {"f.html", "/classes/", "u.css"}},
    // An unquoted value runs to the next blank or ">": the next attribute's value is not taken instead.
    {R"(<IMG SRC=/logo.png ALT="Logo"><img src=x.gif>)", {"/logo.png", "x.gif"}},
    {R"(<img src='single.png'>)", {"single.png"}},
    {R"(<img src = "spaced.png">)", {}},  // the name must stand just before the "="
    {R"(<a href="page.html"><img alt="x=y" width=3>)", {}},
    {R"(<img src="">)", {}},
    {R"(<img src=")", {}},  // an unclosed value is no reference
    {R"(<img src="a.php?x=1&src=2">)", {"a.php?x=1&src=2"}},
};

TEST(ObjectScanTest, FindsEachReferenceOnce) {
    for (const ScanCase& c : kCases) {
        EXPECT_EQ(FindEmbeddedObjects(c.document), c.found) << c.document;
    }
}

TEST(ObjectScanTest, CutsLongValues) {
    const std::string value(400, 'v');
    const Found found = FindEmbeddedObjects("<img src=\"" + value + "\">");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0], value.substr(0, kMaxReference));
}

}  // namespace
}  // namespace lp::throughput
