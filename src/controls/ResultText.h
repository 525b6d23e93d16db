#pragma once

#include <QPlainTextEdit>

// Read-only multi-line result text, black on pale yellow, always plain text.
class CResultText final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CResultText(QWidget* parent = nullptr);
    void SetColours(const QColor& text, const QColor& background);
    // Appends at the end without adding a line break of its own.
    void AppendText(const QString& text);
    // The fixed-pitch face used by pages whose results are laid out with tabs.
    void UseFixedPitchFont();
};
