#include "controls/ResultModel.h"

CResultModel::CResultModel(const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), m_titles(titles), m_rows(static_cast<std::size_t>(titles.size())) {}

int CResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.Size());
}

int CResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant CResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const std::string_view cell =
        m_rows.Cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
    // Bytes that are not UTF-8 become replacement characters rather than vanishing. Item views draw their
    // texts as plain text: cells from the network are never read as markup.
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant CResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_titles.size()) {
        return {};
    }
    return m_titles[section];
}

void CResultModel::Append(const std::vector<lp::ListRow>& rows) {
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    for (const lp::ListRow& row : rows) {
        m_rows.Add(row);
    }
    endInsertRows();
}

void CResultModel::Clear() {
    beginResetModel();
    m_rows.Clear();
    endResetModel();
}
