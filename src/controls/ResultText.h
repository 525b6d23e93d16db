#pragma once

#include <QPlainTextEdit>

class QTimer;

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
    // (longlines). A long answer goes in by pieces of kFeedCharacters, one per turn of the event loop, so
    // that the window answers while megabytes are laid out; any other change to the text drops what is
    // still to come.
    void ShowLongText(const QString& text);
    // The text with CR LF line ends, as the server's lines were: display breaks left out, and the part of
    // a long answer still to be shown included.
    QString ReportText() const;
    bool IsShowing() const { return m_pendingFrom < m_pending.size(); }

    static constexpr qsizetype kFeedCharacters = 256 * 1024;
    // The fixed-pitch face used by pages whose results are laid out with tabs.
    void UseFixedPitchFont();

private:
    void FeedPiece();
    void DropPending();

    // Document length right after a text that ended in CR, or -1: a LF that comes next belongs to it.
    int m_lengthAfterCr = -1;
    // A long answer and how much of it the document holds; m_feeding while a piece goes in.
    QString m_pending;
    qsizetype m_pendingFrom = 0;
    bool m_feeding = false;
    QTimer* m_feed;
};
