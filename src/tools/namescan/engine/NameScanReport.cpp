#include "tools/namescan/engine/NameScanReport.h"

#include "core/MessageFormat.h"

namespace lp::namescan {

const ListRow& Columns() {
    static const ListRow columns{" # ", " Host Name ", " Address"};
    return columns;
}

ListRow RowCells(const Row& row) {
    return {Printf(" %llu ", static_cast<unsigned long long>(row.number)), row.name, row.address.ToString()};
}

std::string Report(const std::string& start, const std::string& end, const RowTable& rows) {
    std::string text = std::string(kTitle) + "\r\n";
    text += std::string(kStartLabel) + " " + start + "\r\n";
    text += std::string(kEndLabel) + " " + end + "\r\n\r\n";
    ListToText(text, Columns(), rows);
    return text + "\r\n";
}

}  // namespace lp::namescan
