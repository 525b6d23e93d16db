#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/LineFeeds.h"

namespace lp::cli {
namespace {

TEST(CommonOptions, TakenOutOfTheToolsArgumentsUpToTheOperandMark) {
    std::vector<std::string> args{"--format=json", "-6", "--server", "h",  "--timeout", "5",  "--live",
                                  "--lf",          "q",  "--",       "-4", "--format",  "csv"};
    Options options;
    std::string error;
    ASSERT_TRUE(TakeCommonOptions(args, false, options, error)) << error;
    EXPECT_EQ(options.format, Format::Json);
    EXPECT_EQ(options.family, Family::V6);
    EXPECT_EQ(options.timeLimitSeconds, 5);
    EXPECT_TRUE(options.live);
    EXPECT_TRUE(options.lf);
    EXPECT_EQ(args, (std::vector<std::string>{"--server", "h", "q", "--", "-4", "--format", "csv"}));
}

TEST(CommonOptions, AToolsOwnTimeoutIsLeftToIt) {
    std::vector<std::string> args{"--timeout", "500", "--time-limit=3", "host"};
    Options options;
    std::string error;
    ASSERT_TRUE(TakeCommonOptions(args, true, options, error)) << error;
    EXPECT_EQ(options.timeLimitSeconds, 3);
    EXPECT_EQ(args, (std::vector<std::string>{"--timeout", "500", "host"}));
}

TEST(CommonOptions, BadValuesAreRefused) {
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--format", "xml"},
                                               {"--format"},
                                               {"--timeout", "0"},
                                               {"--timeout", "2s"},
                                               {"--time-limit"},
                                               {"--timeout=99999999999"}}) {
        std::vector<std::string> args = bad;
        Options options;
        std::string error;
        EXPECT_FALSE(TakeCommonOptions(args, false, options, error)) << bad.front();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ShortForms, ReadAsTheirLongOptions) {
    Args args({"count", "size"}, {"endless"});
    args.Short('c', "count").Short('s', "size").Short('t', "endless");
    ASSERT_TRUE(args.Parse({"-c", "4", "-s64", "-t", "host", "-x"})) << args.Error();
    EXPECT_EQ(args.Value("count"), "4");
    EXPECT_EQ(args.Value("size"), "64");
    EXPECT_TRUE(args.Has("endless"));
    // An unknown short form is an operand, as "-x" is to echo.
    EXPECT_EQ(args.Operands(), (std::vector<std::string>{"host", "-x"}));
}

TEST(StructuredText, JsonStringsAreValidWhateverTheBytes) {
    EXPECT_EQ(JsonString("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(JsonString("\r\n\t\x1b\x7f"), R"("\r\n\t\u001b\u007f")");
    EXPECT_EQ(JsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // A stray octet, a cut-short sequence, an overlong form and a surrogate.
    EXPECT_EQ(JsonString("\xff|\xc3|\xc0\xaf|\xed\xa0\x80"),
              R"("\ufffd|\ufffd|\ufffd\ufffd|\ufffd\ufffd\ufffd")");
}

TEST(StructuredText, CsvCellsQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(CsvCell("plain text"), "plain text");
    EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvCell("two\r\nlines"), "\"two\r\nlines\"");
}

Result Sample() {
    Result result;
    result.tool = "ping";
    result.inputs = {{"host", std::string("h")}, {"count", std::int64_t{2}}};
    result.rows = {{{"seq", std::int64_t{1}}, {"ms", 0.25}},
                   {{"seq", std::int64_t{2}}, {"ms", Value{}}, {"note", std::string("lost, late")}}};
    result.statistics = {{"lost", std::int64_t{1}}, {"ok", false}};
    return result;
}

TEST(StructuredText, JsonHoldsTypedValues) {
    std::ostringstream out;
    WriteJson(out, Sample());
    EXPECT_EQ(
        out.str(),
        "{\n  \"tool\": \"ping\",\n  \"inputs\": {\"host\": \"h\", \"count\": 2},\n  \"rows\": [\n"
        "    {\"seq\": 1, \"ms\": 0.25},\n    {\"seq\": 2, \"ms\": null, \"note\": \"lost, late\"}\n  ],\n"
        "  \"statistics\": {\"lost\": 1, \"ok\": false},\n  \"error\": null\n}\n");
}

TEST(StructuredText, CsvHeaderGathersEveryRowsNames) {
    std::ostringstream out;
    WriteCsv(out, Sample());
    EXPECT_EQ(out.str(), "seq,ms,note\r\n1,0.25,\r\n2,,\"lost, late\"\r\n");
}

TEST(StructuredText, LiveRowsAreWrittenAsTheyCome) {
    for (const Format format : {Format::Text, Format::Csv, Format::Json}) {
        std::ostringstream out;
        std::ostringstream err;
        Io io{out, err};
        io.options.format = format;
        io.options.live = true;
        Result result = Sample();
        const auto rows = std::move(result.rows);
        result.rows.clear();
        RowWriter writer(io, result);
        writer.Add(rows[0], "reply 1");
        const std::string afterFirst = out.str();
        writer.Add(rows[1], "reply 2");
        writer.Finish();
        const char* expectedFirst = format == Format::Text  ? "reply 1\r\n"
                                    : format == Format::Csv ? "seq,ms\r\n1,0.25\r\n"
                                                            : "{\"seq\": 1, \"ms\": 0.25}\n";
        EXPECT_EQ(afterFirst, expectedFirst);
        if (format == Format::Json) {
            EXPECT_NE(out.str().find("\n{\"tool\": \"ping\", \"inputs\""), std::string::npos) << out.str();
            EXPECT_EQ(out.str().find("\"rows\""), std::string::npos);
        }
    }
}

TEST(LineFeeds, OnlyTheCrBeforeAnLfGoes) {
    std::ostringstream target;
    {
        LineFeedBuffer buffer(target.rdbuf());
        std::ostream out(&buffer);
        out << "a\r\nb\rc\r\r\nend\r";
    }
    EXPECT_EQ(target.str(), "a\nb\rc\r\nend\r");
}

}  // namespace
}  // namespace lp::cli
