#include "core/Text.h"

#include <gtest/gtest.h>

namespace lp {
namespace {

constexpr const char* kUnset = "<unset>";
constexpr std::uint16_t kUnsetPort = 7;

struct TargetCase {
    const char* input;
    bool ok;
    const char* host;
    const char* object;  // kUnset: the output is left alone
    std::uint16_t port;  // kUnsetPort: the output is left alone
    const char* service;
};

const TargetCase kTargetCases[] = {
    // URLs: host, object path, port (written, or the scheme's own) and the lower-cased scheme.
    {"http://www.example.com", true, "www.example.com", "", 80, "http"},
    {"  HTTP://Example.COM:8080/a/b?c=d  ", true, "Example.COM", "/a/b?c=d", 8080, "http"},
    {"ftp://user:secret@ftp.example.org/pub/file.txt", true, "ftp.example.org", "/pub/file.txt", 21, "ftp"},
    {"https://example.net?x=1", true, "example.net", "/?x=1", 443, "https"},
    {"http://example.net:/index.html", true, "example.net", "/index.html", 80, "http"},
    {"http://example.net:65535/", true, "example.net", "/", 65535, "http"},
    {"gopher://example.org/1/menu", true, "example.org", "/1/menu", kUnsetPort, "gopher"},
    {"svn+ssh://repo.example/trunk", true, "repo.example", "/trunk", kUnsetPort, "svn+ssh"},
    {"http://user@example.org/a@b", true, "example.org", "/a@b", 80, "http"},
    {"http:///only/a/path", true, "", "/only/a/path", 80, "http"},
    // An IPv6 host in brackets: its colons are not the port's.
    {"http://[2001:db8::1]/", true, "2001:db8::1", "/", 80, "http"},
    {"HTTP://user@[2001:DB8::1]:8080/x", true, "2001:DB8::1", "/x", 8080, "http"},
    {"ftp://[fe80::1%25lo]", true, "fe80::1%lo", "", 21, "ftp"},  // RFC 6874
    {"http://[2001:db8::1", true, "http://[2001:db8::1", kUnset, kUnsetPort, kUnset},
    {"http://[2001:db8::1]80/", true, "http://[2001:db8::1]80/", kUnset, kUnsetPort, kUnset},
    // A port that is no number 1..65535 makes the text no URL; without "@" it stays as typed.
    {"http://example.net:0/", true, "http://example.net:0/", kUnset, kUnsetPort, kUnset},
    {"http://example.net:65536/", true, "http://example.net:65536/", kUnset, kUnsetPort, kUnset},
    {"http://example.net:80a", true, "http://example.net:80a", kUnset, kUnsetPort, kUnset},
    {"1http://example.net", true, "1http://example.net", kUnset, kUnsetPort, kUnset},
    // Mail-style forms: the host after the first "@", the user part as object.
    {"Jane Doe <jane@example.com>", true, "example.com", "jane", kUnsetPort, kUnset},
    {"[jane@example.com]", true, "example.com", "jane", kUnsetPort, kUnset},
    {"jane@example.com", true, "example.com", "jane", kUnsetPort, kUnset},
    {"  <jane@example.com>  ", true, "example.com", "jane", kUnsetPort, kUnset},
    {"Jane < jane @ example.com >", true, "example.com", "jane", kUnsetPort, kUnset},
    {"mailto:jane@example.com", true, "example.com", "mailto:jane", kUnsetPort, kUnset},
    {"a@b@c", true, "b@c", "a", kUnsetPort, kUnset},
    {"@example.com", true, "example.com", "", kUnsetPort, kUnset},
    {"jane@", true, "", "jane", kUnsetPort, kUnset},
    // An address literal after the "@" (RFC 5321 4.1.3) loses its brackets.
    {"jane@[192.0.2.1]", true, "192.0.2.1", "jane", kUnsetPort, kUnset},
    {"<jane@[IPv6:2001:db8::1]>", true, "2001:db8::1", "jane", kUnsetPort, kUnset},
    // Anything else is only trimmed.
    {"  host.example  ", true, "host.example", kUnset, kUnsetPort, kUnset},
    {"\t192.0.2.1\r\n", true, "192.0.2.1", kUnset, kUnsetPort, kUnset},
    {"host:25", true, "host:25", kUnset, kUnsetPort, kUnset},
    {"2001:db8::1", true, "2001:db8::1", kUnset, kUnsetPort, kUnset},
    {" [2001:db8::1] ", true, "2001:db8::1", kUnset, kUnsetPort, kUnset},
    {"[2001:db8::1]:25", true, "[2001:db8::1]:25", kUnset, kUnsetPort, kUnset},
    {"[host.example]", true, "[host.example]", kUnset, kUnsetPort, kUnset},
    // Nothing left after trimming.
    {"", false, "", kUnset, kUnsetPort, kUnset},
    {" \t\r\n\v\f ", false, "", kUnset, kUnsetPort, kUnset},
};

TEST(ParseTargetTest, ReducesTypedTextToHost) {
    for (const auto& c : kTargetCases) {
        SCOPED_TRACE(c.input);
        std::string text = c.input;
        std::string object = kUnset;
        std::uint16_t port = kUnsetPort;
        std::string service = kUnset;
        EXPECT_EQ(ParseTarget(text, &object, &port, &service), c.ok);
        EXPECT_EQ(text, c.host);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(service, c.service);
    }
}

TEST(ParseTargetTest, OutputsAreOptional) {
    std::string url = " https://user@example.org:8443/x ";
    EXPECT_TRUE(ParseTarget(url));
    EXPECT_EQ(url, "example.org");
    std::string mail = "<jane@example.com>";
    EXPECT_TRUE(ParseTarget(mail));
    EXPECT_EQ(mail, "example.com");
}

TEST(ToCrLfTest, GivesEveryBareLineFeedACarriageReturn) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"no line end", "no line end"},
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\rb"},
        {"\nstart", "\r\nstart"},
        {"end\n", "end\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"mixed\r\nand\nbare\r\n", "mixed\r\nand\r\nbare\r\n"},
        {"\r\r\n", "\r\r\n"},
        {"\n\r", "\r\n\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCrLf(c.in), c.out) << testing::PrintToString(std::string(c.in));
    }
}

TEST(ToCrLfTest, KeepsEmbeddedNulBytes) {
    const std::string in("a\0\nb", 4);
    EXPECT_EQ(ToCrLf(in), std::string("a\0\r\nb", 5));
}

TEST(ToCrLfLinesTest, MakesEveryKindOfLineEndCrLf) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"a\r\nb", "a\r\nb"},
        {"a\nb\rc", "a\r\nb\r\nc"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"end\r", "end\r\n"},
        {std::string("a\0\rb", 4), std::string("a\0\r\nb", 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCrLfLines(c.in), c.out) << testing::PrintToString(c.in);
    }
}

TEST(TextTest, TrimRemovesWhiteSpaceOnBothSidesOnly) {
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" \t\r\n"), "");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("x"), "x");
}

TEST(TextTest, EqualsNoCaseComparesAsciiLetters) {
    EXPECT_TRUE(EqualsNoCase("Http", "hTTP"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_FALSE(EqualsNoCase("http", "https"));
    EXPECT_FALSE(EqualsNoCase("a[", "A{"));  // '[' and '{' differ by the case bit but are no letters
}

}  // namespace
}  // namespace lp
