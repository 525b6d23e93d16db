#pragma once

#include <QColor>
#include <QLabel>

// A figure or status label: coloured plain text on a coloured background (white on black by default).
class CValueLabel final : public QLabel {
    Q_OBJECT
public:
    explicit CValueLabel(const QString& text = QString(), QWidget* parent = nullptr);
    void SetColours(const QColor& text, const QColor& background);
};
