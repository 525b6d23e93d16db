#pragma once

#include <string>

class QAbstractItemModel;
class QTreeWidget;

// Appends a result list to a report text as lp::ListToText renders it: the column titles, then the rows
// in the order shown, each cell as displayed.
void ListToText(std::string& text, const QTreeWidget* list);
void ListToText(std::string& text, const QAbstractItemModel* model);
