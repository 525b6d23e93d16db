#pragma once

#include <QStringList>
#include <QTreeView>
#include <string>
#include <vector>

#include "core/RowTable.h"

class CResultModel;

// A page's result list: a report-style list of plain-text rows, selected by whole rows, on pale yellow.
// The rows live in a compact model (CResultModel), not in an item object each.
class CResultList final : public QTreeView {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int margin = 0;  // added to the title's width
    };

    explicit CResultList(const std::vector<Column>& columns, QWidget* parent = nullptr);

    // Widens the column, if need be, so that a cell as wide as `widest` (an address) shows whole.
    void FitColumnTo(int column, const QString& widest);
    // Columns that hold addresses: AppendRows fits them to the IPv6 addresses its rows bring
    // (FitColumnsToIpv6).
    void SetAddressColumns(std::vector<int> columns) { m_addressColumns = std::move(columns); }

    // Cells are UTF-8 bytes, as the engines hand them over and as reports take them.
    using Row = std::vector<std::string>;

    // Widens each of the columns, if need be, so that a cell of the rows holding an IPv6 address (two
    // colons or more) shows whole: such a column grows when IPv6 rows come, and keeps its width otherwise.
    void FitColumnsToIpv6(const std::vector<Row>& rows, const std::vector<int>& columns);

    // The engine's column titles, each widened by its margin.
    static std::vector<Column> ColumnsOf(const Row& titles, const std::vector<int>& margins);

    // Adds the rows at the end in one go, so that a burst of rows costs one layout.
    void AppendRows(const std::vector<Row>& rows);
    // Removes every row.
    void clear();

    QStringList HeaderTexts() const;
    int RowCount() const;
    // Every row's cells in display order.
    std::vector<Row> Rows() const;
    // The same rows without a copy, for a report.
    const lp::RowTable& Table() const;

private:
    CResultModel* m_model;
    std::vector<int> m_addressColumns;
};
