#include <gtest/gtest.h>

#include "tools/portscan/engine/PortScanReport.h"

namespace lp::portscan {
namespace {

Row MakeRow(std::uint16_t port, Protocol protocol, std::string response = {}) {
    Row row;
    row.address = IpAddress::FromV4(0xC0000205);  // 192.0.2.5
    row.port = port;
    row.protocol = protocol;
    row.response = std::move(response);
    return row;
}

TEST(PortScanReport, RowCells) {
    struct Case {
        const char* what;
        Row row;
        bool showResponse;
        ListRow cells;
    };
    const Case cases[] = {
        {"TCP asks the service database under tcp",
         MakeRow(514, Protocol::Tcp),
         false,
         {" 192.0.2.5 ", " 514 ", "shell", ""}},
        {"UDP asks under udp",
         MakeRow(514, Protocol::Udp, "x"),
         false,
         {" 192.0.2.5 ", " 514 ", "syslog", ""}},
        {"a port without a name shows its number",
         MakeRow(2525, Protocol::Tcp),
         false,
         {" 192.0.2.5 ", " 2525 ", "2525", ""}},
        {"a hostile response is one cell of visible text",
         MakeRow(25, Protocol::Tcp, "220 ok\r\n\x1b]0;title\x07\tend"),
         true,
         {" 192.0.2.5 ", " 25 ", "smtp", "220 ok\\x0d\\x0a\\x1b]0;title\\x07\\x09end"}},
        {"a response is shown only when asked for",
         MakeRow(25, Protocol::Tcp, "220 ok"),
         false,
         {" 192.0.2.5 ", " 25 ", "smtp", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowCells(c.row, c.showResponse), c.cells);
    }
}

TEST(PortScanReport, ReportAndTestingText) {
    EXPECT_EQ(Report({"host.test", "192.0.2.9", "10", "100"},
                     std::vector<ListRow>{RowCells(MakeRow(22, Protocol::Tcp, "SSH-2.0"), true)}),
              "Port Scan\r\nStart Address: host.test\r\nEnd Address: 192.0.2.9\r\n\r\n"
              "Starting Port: 10\r\nEnding Port: 100\r\n"
              "IP Number\tPort\tUsual Service Assignment\tResponse\t\r\n"
              " 192.0.2.5 \t 22 \tssh\tSSH-2.0\t\r\n\r\n");
    EXPECT_EQ(TestingText(IpAddress::FromV4(0xC0000205), 65535), "IP: 192.0.2.5   Port: 65535");
}

}  // namespace
}  // namespace lp::portscan
