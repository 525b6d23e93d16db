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
    {R"(<img src = "spaced.png">)", {"spaced.png"}},  // blanks around the "=" are allowed
    {R"(<a href="page.html"><img alt="x=y" width=3>)", {}},
    {R"(<img src="">)", {}},
    {R"(<img src=")", {}},  // a quote left open ends the document inside the tag: no reference
    {R"(<img src="a.php?x=1&src=2">)", {"a.php?x=1&src=2"}},
    // Text that only looks like an attribute is none: inside another attribute's value, in text, in a
    // comment, in a script's text.
    {R"(<img title="see src=fake.png" src="real.png">)", {"real.png"}},
    {R"(<p>src="text.png" url=x</p>)", {}},
    {R"(<!-- <img src="c.png"> --><!--><img src="d.png">)", {"d.png"}},
    {R"(<script src="j.js">document.write('<img src="s.png">')</SCRIPT ><img src="e.png">)",
     {"j.js", "e.png"}},
    {R"(</p title="<img src='g.png'>"><img src="h.png">)", {"h.png"}},
    {R"(<img src="first.png" SRC="second.png">)", {"first.png"}},  // the first of a name counts
    // A refresh's URL; another meta's content is no reference.
    {R"(<meta http-equiv="refresh" content="600; url=refresh.html">)", {"refresh.html"}},
    {R"(<meta HTTP-EQUIV=Refresh content="0;URL = 'next.html'">)", {"next.html"}},
    {R"(<meta http-equiv="refresh" content="5">)", {}},
    {R"(<meta name="description" content="600; url=refresh.html">)", {}},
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
