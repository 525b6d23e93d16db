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
    // Replaces the text with a server's answer ("\n" line ends), its very long lines broken for display only
    // (longlines), so that no answer stalls the window.
    void ShowLongText(const QString& text);
    // The text with CR LF line ends, as the server's lines were: display breaks left out.
    QString ReportText() const;
    // The fixed-pitch face used by pages whose results are laid out with tabs.
    void UseFixedPitchFont();

private:
    // Document length right after a text that ended in CR, or -1: a LF that comes next belongs to it.
    int m_lengthAfterCr = -1;
};
