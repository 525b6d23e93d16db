#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListToText.h"

namespace lp {

// The rows of a result list held compactly: every cell's bytes in one buffer and one offset per cell, so
// that a sweep of tens of thousands of addresses costs its text and little more, rather than a string, a
// vector and (in a window) an item object per row. Each row has the table's number of columns; a shorter
// row is padded with empty cells, a longer one cut.
class RowTable final {
public:
    explicit RowTable(std::size_t columns = 0) : m_columns(columns) {}
    // For reports built from plain rows: as many columns as the widest row.
    RowTable(const std::vector<ListRow>& rows);  // NOLINT(google-explicit-constructor): a report's rows

    void Add(const ListRow& row);
    void Clear();

    std::size_t Size() const { return m_rows; }
    std::size_t Columns() const { return m_columns; }
    std::string_view Cell(std::size_t row, std::size_t column) const;
    ListRow Row(std::size_t row) const;
    std::vector<ListRow> Rows() const;

private:
    std::size_t m_columns;
    std::size_t m_rows = 0;
    std::string m_text;
    std::vector<std::size_t> m_ends;  // where each cell's bytes end in m_text, row after row
};

// ListToText over a table's rows.
void ListToText(std::string& text, const ListRow& headers, const RowTable& rows);

}  // namespace lp
