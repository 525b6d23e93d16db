#pragma once

#include <QPlainTextEdit>

// Read-only multi-line result text, black on pale yellow, always plain text.
class CResultText final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CResultText(QWidget* parent = nullptr);
    void SetColours(const QColor& text, const QColor& background);
    // Appends at the end without adding a line break of its own. CR LF, LF and a lone CR each end a
    // line, also when a CR LF pair is split between two calls. The view follows the end only when it
    // was already there, and the user's selection is left alone.
    void AppendText(const QString& text);
    // The fixed-pitch face used by pages whose results are laid out with tabs.
    void UseFixedPitchFont();

private:
    // Document length right after a text that ended in CR, or -1: a LF that comes next belongs to it.
    int m_lengthAfterCr = -1;
};
