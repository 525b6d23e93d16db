// What Whois and Finger send for what the user typed, and the one line Daytime keeps of a reply.
#include <gtest/gtest.h>

#include "tools/daytime/engine/DaytimeEngine.h"
#include "tools/finger/engine/FingerEngine.h"
#include "tools/whois/engine/WhoisEngine.h"

namespace {

TEST(WhoisQueryText, ReducesTheQueryFieldToWhatIsSent) {
    struct Case {
        const char* field;
        const char* sent;
    };
    const Case cases[] = {
        {"example.com", "example.com"},
        {"  192.0.2.1  ", "192.0.2.1"},
        {"jane@example.com", "jane@example.com"},
        {"Jane Doe <jane@example.com>", "jane@example.com"},
        {"[jane@example.com]", "jane@example.com"},
        {"mailto:jane@example.com", "jane@example.com"},
        {"@example.com", "example.com"},
        {"http://www.example.com/about/page.html", "www.example.com"},
        {"https://user@example.org:8443/x", "example.org"},
        {"AS64496", "AS64496"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(lp::whois::QueryText(c.field), c.sent);
    }
}

TEST(WhoisPublicServers, GeneralRegistryFirstThenRegionalThenMilitaryAndGovernment) {
    const std::vector<std::string> expected{"whois.internic.net", "whois.ripe.net", "whois.apnic.net",
                                            "whois.nic.mil", "whois.nic.gov"};
    EXPECT_EQ(lp::whois::PublicServers(), expected);
}

TEST(FingerSplitQuery, HostAndUserOfTheField) {
    struct Case {
        const char* field;
        bool asks;
        const char* host;
        const char* user;
    };
    const Case cases[] = {
        {"jane@example.com", true, "example.com", "jane"},
        {"<jane@example.com>", true, "example.com", "jane"},
        {"  example.com ", true, "example.com", ""},
        {"@example.com", true, "example.com", ""},
        {"jane@", true, "", "jane"},
        {"finger://example.com/jane", true, "example.com", ""},
        {"@", false, "", ""},
        {"", false, "", ""},
        {" \t ", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const auto query = lp::finger::SplitQuery(c.field);
        ASSERT_EQ(query.has_value(), c.asks);
        if (query) {
            EXPECT_EQ(query->host.text, c.host);
            EXPECT_EQ(query->user, c.user);
        }
    }
    EXPECT_EQ(lp::finger::ConnectHost({lp::Target::From(""), "jane"}), "localhost");
    EXPECT_EQ(lp::finger::ConnectHost({lp::Target::From("example.com"), "jane"}), "example.com");
}

TEST(DaytimeStripLineEnd, RemovesOnlyTheFinalLineEnd) {
    struct Case {
        std::string block;
        std::string line;
    };
    const Case cases[] = {
        {"12 DEC 2026 21:21:28 UTC\r\n", "12 DEC 2026 21:21:28 UTC"},
        {"Thursday, January 1, 2026 10:00:00-UTC\n", "Thursday, January 1, 2026 10:00:00-UTC"},
        {"no line end", "no line end"},
        {"ends in CR\r", "ends in CR"},
        {"two\r\nlines\r\n", "two\r\nlines"},
        {"\n\n", "\n"},
        {"\r\n", ""},
        {"", ""},
        {std::string("bin\0ary\n", 8), std::string("bin\0ary", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(lp::daytime::StripLineEnd(c.block), c.line);
    }
}

TEST(DaytimeOneLine, LineBreaksInsideTheReplyBecomeSpaces) {
    struct Case {
        std::string block;
        std::string line;
    };
    const Case cases[] = {
        {"12 DEC 2026 21:21:28 UTC\r\n", "12 DEC 2026 21:21:28 UTC"},
        {"two\r\nlines\r\n", "two lines"},
        {"lf\nand cr\rand both\r\n\r\nend\n", "lf and cr and both  end"},
        {"\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(lp::daytime::OneLine(c.block), c.line);
    }
}

}  // namespace
