#include <gtest/gtest.h>

#include "tools/ping/engine/PingReport.h"

namespace lp::ping {
namespace {

TEST(PingReport, FieldsStatisticsAndList) {
    ReportFields fields;
    fields.address = "far.lp.test";
    fields.timeoutMs = 1000;
    fields.delayMs = 250;
    fields.packetSize = 4096;
    fields.statistics = {" 40 ms", " 40 ms", " 40 ms", "50 %", "1"};
    fields.rows = {{" 1 ", "No Reply", "", ""}, {" 2 ", "198.51.100.2", "far.lp.test", "  40 ms"}};
    EXPECT_EQ(Report(fields),
              "Ping\r\n"
              "Internet Address: far.lp.test\r\n"
              "Timeout: 1000 \r\n"
              "Delay: 250 \r\n"
              "Packet Size: 4096 \r\n"
              "Max:  40 ms\tMin:  40 ms\tAvg:  40 ms\tLoss: 50 %\tLost: 1\r\n"
              "\r\n"
              " # \tIP Address\tInternet Name\tResponse Time\t\r\n"
              " 1 \tNo Reply\t\t\t\r\n"
              " 2 \t198.51.100.2\tfar.lp.test\t  40 ms\t\r\n"
              "\r\n");
}

TEST(PingReport, EmptyPageStillHasItsLabels) {
    ReportFields fields;
    fields.statistics = EchoStatistics::ClearedTexts();
    EXPECT_EQ(Report(fields),
              "Ping\r\nInternet Address: \r\nTimeout: 0 \r\nDelay: 0 \r\nPacket Size: 0 \r\n"
              "Max: 0 ms\tMin: 0 ms\tAvg: 0 ms\tLoss: 0 %\tLost: 0\r\n\r\n"
              " # \tIP Address\tInternet Name\tResponse Time\t\r\n"
              "\r\n");
}

}  // namespace
}  // namespace lp::ping
