#include "core/ListToText.h"

#include <string_view>

namespace lp {
namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

void AppendLine(std::string& text, const ListRow& cells, std::size_t columns) {
    for (std::size_t i = 0; i < columns; ++i) {
        if (i < cells.size()) {
            text += ListCell(cells[i]);
        }
        text += '\t';
    }
    text += "\r\n";
}

}  // namespace

std::string_view ListCell(std::string_view cell) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // Bytes that are not valid UTF-8 each count as a character of their own.
        if (!IsContinuationByte(cell[i]) && ++characters > kListCellLimit) {
            return cell.substr(0, i);
        }
    }
    return cell;
}

std::string ListLine(const ListRow& cells, std::size_t columns) {
    std::string line;
    AppendLine(line, cells, columns);
    return line;
}

void ListToText(std::string& text, const ListRow& headers, const std::vector<ListRow>& rows) {
    AppendLine(text, headers, headers.size());
    for (const ListRow& row : rows) {
        AppendLine(text, row, headers.size());
    }
}

}  // namespace lp
