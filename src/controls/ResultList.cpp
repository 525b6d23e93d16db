#include "controls/ResultList.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace {
const QColor kPaleYellow(255, 254, 217);
}  // namespace

CResultList::CResultList(const std::vector<Column>& columns, QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kPaleYellow);
    setPalette(colours);

    QStringList titles;
    for (const Column& column : columns) {
        titles << column.title;
    }
    setHeaderLabels(titles);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    const QFontMetrics metrics(header()->font());
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const Column& column = columns[static_cast<std::size_t>(i)];
        setColumnWidth(i, metrics.horizontalAdvance(column.title) + column.margin);
    }
}

std::vector<CResultList::Column> CResultList::ColumnsOf(const Row& titles, const std::vector<int>& margins) {
    std::vector<Column> columns;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        columns.push_back({QString::fromStdString(titles[i]), i < margins.size() ? margins[i] : 0});
    }
    return columns;
}

void CResultList::FitColumnTo(int column, const QString& widest) {
    constexpr int kCellPadding = 12;
    setColumnWidth(column,
                   std::max(columnWidth(column), fontMetrics().horizontalAdvance(widest) + kCellPadding));
}

void CResultList::FitColumnsToIpv6(const std::vector<Row>& rows, std::initializer_list<int> columns) {
    for (const int column : columns) {
        const auto at = static_cast<std::size_t>(column);
        for (const Row& row : rows) {
            if (at < row.size() && std::count(row[at].begin(), row[at].end(), ':') >= 2) {
                FitColumnTo(column,
                            QString::fromUtf8(row[at].data(), static_cast<qsizetype>(row[at].size())));
            }
        }
    }
}

void CResultList::AppendRows(const std::vector<Row>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& cells : rows) {
        QStringList texts;
        for (const std::string& cell : cells) {
            // Bytes that are not UTF-8 become replacement characters rather than vanishing.
            texts << QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        }
        // Item views draw their texts as plain text: cells from the network are never read as markup.
        items << new QTreeWidgetItem(texts);
    }
    // A list that grows without end follows its new rows, unless the user has scrolled away from them.
    const QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    addTopLevelItems(items);
    if (atBottom) {
        scrollToBottom();
    }
}

QStringList CResultList::HeaderTexts() const {
    QStringList titles;
    for (int i = 0; i < columnCount(); ++i) {
        titles << headerItem()->text(i);
    }
    return titles;
}

std::vector<CResultList::Row> CResultList::Rows() const {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(topLevelItemCount()));
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        Row& cells = rows.emplace_back();
        for (int column = 0; column < columnCount(); ++column) {
            cells.push_back(item->text(column).toUtf8().toStdString());
        }
    }
    return rows;
}
