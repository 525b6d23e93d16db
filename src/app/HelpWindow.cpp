#include "app/HelpWindow.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/ToolCatalogue.h"

namespace {

QString Resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString Escaped(const char* text) {
    return QString::fromLatin1(text).toHtmlEscaped();
}

}  // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Linkprober Help"));
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDocumentMargin(12);
    m_browser->setHtml(GuideHtml());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void CHelpWindow::ShowTopic(const QString& anchor) {
    show();
    raise();
    activateWindow();
    if (anchor.isEmpty()) {
        m_browser->moveCursor(QTextCursor::Start);
        m_browser->ensureCursorVisible();
    } else {
        m_browser->scrollToAnchor(anchor);
    }
}

QString CHelpWindow::SectionName(const ToolInfo& tool) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    return QString::fromLatin1(tool.menuText).toLower().replace(others, QStringLiteral("-"));
}

QString CHelpWindow::SectionAnchor(const ToolInfo& tool) {
    return QStringLiteral("tool-%1").arg(tool.command);
}

QString CHelpWindow::GuideHtml() {
    QString contents;
    QString sections;
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.create == nullptr) {
            continue;
        }
        const QString anchor = SectionAnchor(tool);
        contents += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n").arg(anchor, Escaped(tool.pageTitle));
        sections += QStringLiteral("<h2><a name=\"%1\"></a>%2</h2>\n").arg(anchor, Escaped(tool.pageTitle));
        if (tool.description[0] != '\0') {
            sections += QStringLiteral("<p><i>%1.</i></p>\n").arg(Escaped(tool.description));
        }
        sections += Resource(QStringLiteral(":/help/tools/%1.html").arg(SectionName(tool)));
    }
    return QStringLiteral(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
               "<title>Linkprober User Guide</title></head><body>\n"
               "<h1>Linkprober User Guide</h1>\n"
               "<ul>\n<li><a href=\"#common\">Working with the tool pages</a></li>\n%1</ul>\n"
               "<h2><a name=\"common\"></a>Working with the tool pages</h2>\n%2%3"
               "</body></html>\n")
        .arg(contents, Resource(QStringLiteral(":/help/common.html")), sections);
}
