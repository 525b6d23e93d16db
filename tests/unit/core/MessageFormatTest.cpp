#include "core/MessageFormat.h"

#include <gtest/gtest.h>

namespace lp {
namespace {

struct FormatCase {
    const char* pattern;
    std::vector<MessageArg> args;
    std::string expected;
};

std::vector<MessageArg> Numbers(int count) {
    std::vector<MessageArg> args;
    for (int i = 1; i <= count; ++i) {
        args.emplace_back(std::int64_t{i * 100});
    }
    return args;
}

TEST(FormatMessageTest, FillsNumberedInserts) {
    const FormatCase cases[] = {
        {"Unable to connect to: %1!s!", {std::string("mail.example")}, "Unable to connect to: mail.example"},
        {"Linkprober  %1!d!.%2!d!", {std::int64_t{2}, std::int64_t{1}}, "Linkprober  2.1"},
        {"%2 before %1", {std::string("a"), std::string("b")}, "b before a"},
        {"%1!s!%1!s!", {std::string("ab")}, "abab"},
        {"%1!d! %1!i!", {std::int64_t{-5}}, "-5 -5"},
        {"%1!u!", {std::int64_t{-1}}, "18446744073709551615"},
        {"%1!u!", {std::int64_t{4000000000}}, "4000000000"},
        {"%9!d!,%10!d!,%12!d!", Numbers(12), "900,1000,1200"},
        {"%100", Numbers(10), "10000"},  // two digits at most: %10 and a literal 0
        // A text given to a number insert goes in as text, a number to a text insert in decimal.
        {"%1!d!", {std::string("12abc")}, "12abc"},
        {"%1!s!", {std::int64_t{42}}, "42"},
        // No closing "!": a bare insert followed by the text.
        {"Hello %1!", {std::string("you")}, "Hello you!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMessage(c.pattern, c.args), c.expected) << c.pattern;
    }
}

TEST(FormatMessageTest, InsertsWithoutArgumentOrKnownConversionStayAsWritten) {
    const FormatCase cases[] = {
        {"%1!s! and %3!d!", {std::string("x")}, "x and %3!d!"},
        {"%1", {}, "%1"},
        {"%12!s!", Numbers(11), "%12!s!"},
        {"%1!x! %1!ld! %1!!", {std::int64_t{5}}, "%1!x! %1!ld! %1!!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMessage(c.pattern, c.args), c.expected) << c.pattern;
    }
}

TEST(FormatMessageTest, Escapes) {
    const FormatCase cases[] = {
        {"100%% sure%n", {}, "100% sure\r\n"},
        {"%%1", {std::string("no")}, "%1"},
        {"a%tb%rc%.%!", {}, "a\tb\rc.!"},
        {"bare\nline feed", {}, "bare\nline feed"},
        {"%q %0 % x", {}, "%q %0 % x"},
        {"ends with %", {}, "ends with %"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMessage(c.pattern, c.args), c.expected) << c.pattern;
    }
}

TEST(FormatMessageTest, ArgumentTextIsNeverReadAsPattern) {
    const std::vector<MessageArg> args = {std::string("%2!s! %n %% %s %d"), std::string("X")};
    EXPECT_EQ(FormatMessage("[%1!s!]", args), "[%2!s! %n %% %s %d]");
}

TEST(PrintfTest, FormatsIntoString) {
    EXPECT_EQ(Printf("%d-%s-%03u", -7, "x", 5u), "-7-x-005");
    EXPECT_EQ(Printf("%s", ""), "");
    const std::string longText(5000, 'a');
    EXPECT_EQ(Printf("<%s>", longText.c_str()), "<" + longText + ">");
}

}  // namespace
}  // namespace lp
