#include "controls/ResultList.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "controls/ResultModel.h"

namespace {

const QColor kPaleYellow(255, 254, 217);
const QColor kDisabledText(96, 96, 96);

QStringList Titles(const std::vector<CResultList::Column>& columns) {
    QStringList titles;
    for (const CResultList::Column& column : columns) {
        titles << column.title;
    }
    return titles;
}
}  // namespace

CResultList::CResultList(const std::vector<Column>& columns, QWidget* parent)
    : QTreeView(parent), m_model(new CResultModel(Titles(columns), this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kPaleYellow);
    // The pale yellow is the list's own in every palette, so its text is too: a dark palette's light text
    // would not read on it.
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    setPalette(colours);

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

namespace {
constexpr int kCellPadding = 12;
}  // namespace

void CResultList::FitColumnTo(int column, const QString& widest) {
    setColumnWidth(column,
                   std::max(columnWidth(column), fontMetrics().horizontalAdvance(widest) + kCellPadding));
}

void CResultList::FitColumnsToIpv6(const std::vector<Row>& rows, const std::vector<int>& columns) {
    const QFontMetrics metrics = fontMetrics();
    for (const int column : columns) {
        const auto at = static_cast<std::size_t>(column);
        // One width change for the whole batch: a sweep of thousands of IPv6 rows costs one layout.
        int widest = 0;
        for (const Row& row : rows) {
            if (at < row.size() && std::count(row[at].begin(), row[at].end(), ':') >= 2) {
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(
                                              row[at].data(), static_cast<qsizetype>(row[at].size()))));
            }
        }
        if (widest > 0 && widest + kCellPadding > columnWidth(column)) {
            setColumnWidth(column, widest + kCellPadding);
        }
    }
}

void CResultList::AppendRows(const std::vector<Row>& rows) {
    // A list that grows without end follows its new rows, unless the user has scrolled away from them.
    const QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    m_model->Append(rows);
    FitColumnsToIpv6(rows, m_addressColumns);
    if (atBottom) {
        scrollToBottom();
    }
}

void CResultList::clear() {
    m_model->Clear();
}

QStringList CResultList::HeaderTexts() const {
    return m_model->Titles();
}

int CResultList::RowCount() const {
    return m_model->rowCount();
}

std::vector<CResultList::Row> CResultList::Rows() const {
    return m_model->Table().Rows();
}

const lp::RowTable& CResultList::Table() const {
    return m_model->Table();
}
