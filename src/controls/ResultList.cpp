#include "controls/ResultList.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "controls/ResultModel.h"

namespace {

const QColor kPaleYellow(255, 254, 217);
const QColor kDisabledText(96, 96, 96);
// The longest dotted IPv4 address; a longer cell in an address column is an IPv6 address.
constexpr std::size_t kLongestIpv4 = 15;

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

void CResultList::FitAddresses(const std::vector<Row>& rows) {
    for (const int column : m_addressColumns) {
        const auto index = static_cast<std::size_t>(column);
        for (const Row& cells : rows) {
            if (index < cells.size() && cells[index].size() > kLongestIpv4) {
                FitColumnTo(column, QString::fromStdString(cells[index]));
            }
        }
    }
}

void CResultList::AppendRows(const std::vector<Row>& rows) {
    // A list that grows without end follows its new rows, unless the user has scrolled away from them.
    const QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    m_model->Append(rows);
    FitAddresses(rows);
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
