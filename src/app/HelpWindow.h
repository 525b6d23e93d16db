#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
struct ToolInfo;

// The user guide that ships with the program: the common behaviour of every page, then one section per
// tool page that is built, in catalogue order. A tool's section is docs/help/tools/<name>.html (a fragment
// of HTML; <name> is the menu text in lower case with every run of other characters turned into "-");
// a built tool without such a file still gets a heading and its description.
class CHelpWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_browser; }
    // Brings the window up at a section (empty: the top).
    void ShowTopic(const QString& anchor = QString());

    static QString GuideHtml();
    static QString SectionName(const ToolInfo& tool);
    static QString SectionAnchor(const ToolInfo& tool);

private:
    QTextBrowser* m_browser;
};
