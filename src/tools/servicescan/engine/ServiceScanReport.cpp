#include "tools/servicescan/engine/ServiceScanReport.h"

#include "core/MessageFormat.h"
#include "core/SafeText.h"

namespace lp::servicescan {

std::string CheckingText(const Checking& checking) {
    return FormatMessage("Checking: %1!s! for: %2!s! on port: %3!d!",
                         {checking.address.ToString(), std::string(ServiceName(checking.service)),
                          static_cast<std::int64_t>(checking.port)});
}

const ListRow& Columns() {
    static const ListRow columns{" Address", " Host Name ", "Service", "Log..."};
    return columns;
}

ListRow RowCells(const Row& row) {
    return {" " + row.address.ToString() + " ", SafeCell(row.hostName), std::string(ServiceName(row.service)),
            SafeCell(row.log)};
}

std::string Report(const ReportFields& fields, const RowTable& rows) {
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kStartLabel) + " " + fields.start + "\r\n";
    text += std::string(kEndLabel) + " " + fields.end + "\r\n";
    text += std::string(kPortLabel) + " " + fields.port + "\r\n\r\n";
    ListToText(text, Columns(), rows);
    return text + "\r\n";
}

}  // namespace lp::servicescan
