#include "core/RowTable.h"

#include <algorithm>

namespace lp {

RowTable::RowTable(const std::vector<ListRow>& rows) : m_columns(0) {
    for (const ListRow& row : rows) {
        m_columns = std::max(m_columns, row.size());
    }
    for (const ListRow& row : rows) {
        Add(row);
    }
}

void RowTable::Add(const ListRow& row) {
    ++m_rows;
    for (std::size_t i = 0; i < m_columns; ++i) {
        if (i < row.size()) {
            m_text += row[i];
        }
        m_ends.push_back(m_text.size());
    }
}

void RowTable::Clear() {
    m_rows = 0;
    // Freed, not kept: a list cleared after a large sweep gives its memory back.
    std::string().swap(m_text);
    std::vector<std::size_t>().swap(m_ends);
}

std::string_view RowTable::Cell(std::size_t row, std::size_t column) const {
    const std::size_t index = row * m_columns + column;
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
}

ListRow RowTable::Row(std::size_t row) const {
    ListRow cells;
    cells.reserve(m_columns);
    for (std::size_t column = 0; column < m_columns; ++column) {
        cells.emplace_back(Cell(row, column));
    }
    return cells;
}

std::vector<ListRow> RowTable::Rows() const {
    std::vector<ListRow> rows;
    rows.reserve(Size());
    for (std::size_t row = 0; row < Size(); ++row) {
        rows.push_back(Row(row));
    }
    return rows;
}

void ListToText(std::string& text, const ListRow& headers, const RowTable& rows) {
    const auto appendLine = [&](auto cell) {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            text += ListCell(cell(i));
            text += '\t';
        }
        text += "\r\n";
    };
    appendLine([&](std::size_t i) { return std::string_view(headers[i]); });
    for (std::size_t row = 0; row < rows.Size(); ++row) {
        appendLine(
            [&](std::size_t i) { return i < rows.Columns() ? rows.Cell(row, i) : std::string_view(); });
    }
}

}  // namespace lp
