#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "core/RowTable.h"

// The rows of a result list as a table model over a compact row store: a cell becomes a QString only
// while a view paints or reads it, so a list of tens of thousands of rows costs their text, not an item
// object and a string per cell.
class CResultModel final : public QAbstractTableModel {
public:
    explicit CResultModel(const QStringList& titles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Append(const std::vector<lp::ListRow>& rows);
    void Clear();
    const lp::RowTable& Table() const { return m_rows; }
    const QStringList& Titles() const { return m_titles; }

private:
    QStringList m_titles;
    lp::RowTable m_rows;
};
