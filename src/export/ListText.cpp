#include "export/ListText.h"

#include <QAbstractItemModel>
#include <QTreeWidget>

#include "core/ListToText.h"

namespace {

std::string Cell(const QVariant& value) {
    return value.toString().toUtf8().toStdString();
}

}  // namespace

void ListToText(std::string& text, const QTreeWidget* list) {
    if (list != nullptr) {
        ListToText(text, list->model());
    }
}

void ListToText(std::string& text, const QAbstractItemModel* model) {
    if (model == nullptr) {
        return;
    }
    const int columns = model->columnCount();
    lp::ListRow headers;
    for (int column = 0; column < columns; ++column) {
        headers.push_back(Cell(model->headerData(column, Qt::Horizontal, Qt::DisplayRole)));
    }
    std::vector<lp::ListRow> rows;
    rows.reserve(static_cast<std::size_t>(model->rowCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        lp::ListRow& cells = rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            cells.push_back(Cell(model->index(row, column).data(Qt::DisplayRole)));
        }
    }
    lp::ListToText(text, headers, rows);
}
