#include "tools/portscan/engine/PortScanReport.h"

#include "core/HostLookup.h"
#include "core/MessageFormat.h"
#include "core/SafeText.h"

namespace lp::portscan {

const ListRow& Columns() {
    static const ListRow columns{"IP Number", "Port", "Usual Service Assignment", "Response"};
    return columns;
}

ListRow RowCells(const Row& row, bool showResponse) {
    return {Printf(" %s ", row.address.ToString().c_str()), Printf(" %d ", static_cast<int>(row.port)),
            ServiceName(row.port, row.protocol == Protocol::Udp ? "udp" : "tcp"),
            showResponse ? SafeCell(row.response) : std::string()};
}

std::string TestingText(const IpAddress& address, std::uint16_t port) {
    return FormatMessage(kTestingFormat, {address.ToString(), static_cast<std::int64_t>(port)});
}

std::string Report(const ReportFields& fields, const RowTable& rows) {
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kStartLabel) + " " + fields.start + "\r\n";
    text += std::string(kEndLabel) + " " + fields.end + "\r\n\r\n";
    text += std::string(kStartPortLabel) + " " + fields.startPort + "\r\n";
    text += std::string(kEndPortLabel) + " " + fields.endPort + "\r\n";
    ListToText(text, Columns(), rows);
    return text + "\r\n";
}

}  // namespace lp::portscan
