#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/Messages.h"
#include "tools/throughput/engine/ThroughputEngine.h"
#include "tools/throughput/engine/ThroughputReport.h"

namespace lp::throughput {
namespace {

using std::chrono::microseconds;

struct UrlCase {
    const char* typed;
    const char* url;  // nullptr: refused
    const char* object;
};

const UrlCase kUrls[] = {
    {"example.test/dir/index.html", "http://example.test/dir/index.html", "/dir/index.html"},
    {"example.test:8080", "http://example.test:8080/", "/"},
    {"  HTTP://Example.test/a?b=c ", "http://Example.test/a?b=c", "/a?b=c"},
    {"https://example.test/", "https://example.test/", "/"},
    {"ftp://example.test/pub/file.bin", "ftp://example.test/pub/file.bin", "/pub/file.bin"},
    {"mailto:ann@example.test", nullptr, nullptr},
    {"gopher://example.test/", nullptr, nullptr},
    {"file:///etc/passwd", nullptr, nullptr},
    {"", nullptr, nullptr},
    {"http://", nullptr, nullptr},
    // IPv6 hosts in brackets (RFC 3986 3.2.2), a zone as RFC 6874 writes it; an address alone gets both.
    {"http://[::1]:8080/path", "http://[::1]:8080/path", "/path"},
    {"[2001:db8::1]/a.html", "http://[2001:db8::1]/a.html", "/a.html"},
    {"2001:db8::1", "http://[2001:db8::1]/", "/"},
    {"http://[fe80::1%25lo]/", "http://[fe80::1%25lo]/", "/"},
    {"fe80::1%lo", "http://[fe80::1%25lo]/", "/"},
    {"ftp://[2001:db8::21]:2121/f", "ftp://[2001:db8::21]:2121/f", "/f"},
};

TEST(ThroughputTextTest, TakesHttpHttpsAndFtpUrlsOnly) {
    for (const UrlCase& c : kUrls) {
        const auto url = CheckUrl(c.typed);
        if (c.url == nullptr) {
            EXPECT_FALSE(url) << c.typed;
            continue;
        }
        ASSERT_TRUE(url) << c.typed;
        EXPECT_EQ(url->text, c.url);
        EXPECT_EQ(url->object, c.object);
    }
}

TEST(ThroughputTextTest, UrlHostIsTheAddressFieldsTakeIt) {
    const std::pair<const char*, const char*> hosts[] = {
        {"http://[2001:DB8::1]:80/", "2001:DB8::1"},
        {"http://[fe80::1%25lo]/", "fe80::1%lo"},
        {"http://example.test:8080/", "example.test"},
        {"https://192.0.2.1/", "192.0.2.1"},
    };
    for (const auto& [typed, host] : hosts) {
        const auto url = CheckUrl(typed);
        ASSERT_TRUE(url) << typed;
        EXPECT_EQ(url->host, host);
    }
}

TEST(ThroughputTextTest, UrlWarningsForAddressHostsAndFamilies) {
    using enum FamilyPreference;
    const struct {
        const char* typed;
        FamilyPreference family;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"http://[2001:db8::1]/", Any, nullptr},
        {"http://[::1]:8080/x", V6Only, nullptr},
        {"http://[fe80::1%25lo]/", Any, nullptr},
        {"http://name.test/", V6Only, nullptr},  // a name's family is the lookup's business
        {"http://[2001:db8::zz]/", Any, msg::kAddressInvalid},
        {"[2001:db8::1::2]:80/", Any, msg::kAddressInvalid},
        {"http://user@[1.2.3]/", Any, msg::kAddressInvalid},
        {"http://[fe80::1%25no-such-if9]/", Any, msg::kAddressInvalid},
        {"http://[::1]/", V4Only, msg::kIpv6ButV4Only},
        {"http://127.0.0.1:8080/", V6Only, msg::kIpv4ButV6Only},
        {"mailto:ann@example.test", Any, kInvalidUrl},
        {"http://a..b/", Any, kInvalidUrl},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> warning = UrlWarning(c.typed, c.family);
        if (c.warning == nullptr) {
            EXPECT_FALSE(warning) << c.typed << ": " << warning.value_or("");
        } else {
            EXPECT_EQ(warning.value_or("(none)"), c.warning) << c.typed;
        }
    }
}

TEST(ThroughputTextTest, FiguresInSixtyFourBitsAndHundredthsOfAKb) {
    Statistics statistics;
    EXPECT_EQ(statistics.Texts().totalSize, "0 Kb");
    statistics.Add(microseconds(2000), 1536);
    statistics.Add(microseconds(6000), 0);
    FigureTexts texts = statistics.Texts();
    EXPECT_EQ(texts.max, "6 ms");
    EXPECT_EQ(texts.min, "2 ms");
    EXPECT_EQ(texts.avg, "4 ms");
    EXPECT_EQ(texts.rate, "192000 bps");
    EXPECT_EQ(texts.totalTime, "0.008 sec");
    EXPECT_EQ(texts.totalSize, "1.50 Kb");

    // 5 GB in 2 s: bytes x 1000 is far past 32 bits.
    Statistics large;
    large.Add(microseconds(2000000), 5000000000ULL);
    texts = large.Texts();
    EXPECT_EQ(texts.rate, "2500000000 bps");
    EXPECT_EQ(texts.totalTime, "2.000 sec");
    EXPECT_EQ(texts.totalSize, "4882812.50 Kb");
}

TEST(ThroughputTextTest, RowsAndFinalStatus) {
    EXPECT_EQ(RowCells({3, "a.png", microseconds(12500), 2048, 0}),
              (ListRow{"3", "a.png", "12 ms", "2048 bytes"}));
    EXPECT_EQ(RowCells({4, "gone.png", microseconds(0), 0, 404}),
              (ListRow{"4", "gone.png", "ERROR 404", ""}));

    Result result;
    result.elapsed = std::chrono::milliseconds(2005);
    result.rows = 3;
    EXPECT_EQ(FinalStatus(result), "Total Connection Time: 2.005 seconds      Total Items: 3");
    result.outcome = Outcome::Failed;
    result.failure = "Login denied";
    EXPECT_EQ(FinalStatus(result), "Login denied   Total Connection Time: 2.005 seconds      Total Items: 3");
}

TEST(ThroughputTextTest, ReportHoldsUrlFiguresAndRows) {
    const std::string report =
        Report("example.test", Statistics::ClearedTexts(), {{"1", "/", "1 ms", "5 bytes"}});
    EXPECT_EQ(
        report,
        "HTML Test\r\nURL: example.test\r\nMax: 0 ms\r\nMin: 0 ms\r\nAvg: 0 ms\r\nAvg. Bytes / Sec: 0 bps\r\n"
        "Total Transfer Time: 0 ms\r\nTotal Transfer Size: 0 Kb\r\n\r\n"
        " # \tFile Name\tTime\tSize\t\r\n1\t/\t1 ms\t5 bytes\t\r\n\r\n");
}

// The rows kept as figures write the same report as the page's rows of text.
TEST(ThroughputTextTest, RowLogWritesTheReportOfItsRows) {
    const Row rows[] = {{1, "/f.bin", microseconds(1500), 4096, 0},
                        {2, "/f.bin", microseconds(700), 4096, 0},
                        {3, "gone.png", microseconds(0), 0, 550},
                        {4, "/f.bin", microseconds(2000), 10, 0}};
    RowLog log;
    std::vector<ListRow> cells;
    for (const Row& row : rows) {
        log.Add(row);
        cells.push_back(RowCells(row));
    }
    ASSERT_EQ(log.Size(), 4U);
    EXPECT_EQ(RowCells(log.At(2)), cells[2]);
    EXPECT_EQ(RowCells(log.At(3)), cells[3]);
    std::ostringstream written;
    WriteReport(written, "ftp://example.test/f.bin", Statistics::ClearedTexts(), log);
    EXPECT_EQ(written.str(), Report("ftp://example.test/f.bin", Statistics::ClearedTexts(), cells));
}

TEST(ThroughputTextTest, HistoryKeepsAUrlWithoutItsPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://ann:secret@example.test/", "http://ann@example.test/"},
        {"ftp://ann:s3:cr@t@example.test:2121/f?x=a:b@c", "ftp://ann@example.test:2121/f?x=a:b@c"},
        {"https://:secret@example.test", "https://example.test"},
        {"http://ann@example.test:8080/", "http://ann@example.test:8080/"},
        {"http://example.test:8080/a:b@c", "http://example.test:8080/a:b@c"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"example.test:8080", "example.test:8080"},
    };
    for (const auto& [typed, kept] : cases) {
        EXPECT_EQ(WithoutPassword(typed), kept) << typed;
    }
}

}  // namespace
}  // namespace lp::throughput
