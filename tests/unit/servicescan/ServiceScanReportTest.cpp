#include <gtest/gtest.h>

#include "tools/servicescan/engine/ServiceScanReport.h"

namespace lp::servicescan {
namespace {

// Each cell holds what a server or a name server chose: a tab in it would open a column of its own in the
// report and in CSV, a line end a row of its own.
TEST(ServiceScanReport, TextFromOutsideStaysInItsCell) {
    Row row;
    row.address = IpAddress::FromV4(0xC0000207);  // 192.0.2.7
    row.hostName = "mx\t.example\r\n";
    row.service = Service::Smtp;
    row.log = "220 a\tb\x1b[2J\r\nQUIT\r\n";
    EXPECT_EQ(RowCells(row), (ListRow{" 192.0.2.7 ", "mx\\x09.example\\x0d\\x0a", "SMTP",
                                      "220 a\\x09b\\x1b[2J\\x0d\\x0aQUIT\\x0d\\x0a"}));
    EXPECT_EQ(Report({"192.0.2.7", "192.0.2.7", "25"}, std::vector<ListRow>{RowCells(row)}),
              "Service Scan\r\nStart Address: 192.0.2.7\r\nEnd Address: 192.0.2.7\r\nService Port: 25\r\n\r\n"
              " Address\t Host Name \tService\tLog...\t\r\n"
              " 192.0.2.7 \tmx\\x09.example\\x0d\\x0a\tSMTP\t220 "
              "a\\x09b\\x1b[2J\\x0d\\x0aQUIT\\x0d\\x0a\t\r\n\r\n");
}

}  // namespace
}  // namespace lp::servicescan
