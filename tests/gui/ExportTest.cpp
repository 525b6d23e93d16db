// Copy, Print and Send of the current page's report, and the list rendering of result lists.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <optional>

#include "GuiEnvironment.h"
#include "app/LinkproberApp.h"
#include "app/MainFrame.h"
#include "app/ToolView.h"
#include "controls/ResultText.h"
#include "export/ListText.h"
#include "export/MailSender.h"
#include "settings/HistoryCombo.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "tools/qotd/page/QotdDlg.h"

namespace {

constexpr int kQotd = 15;

// The Quote of the Day page of a running program, with an address and a result of our choosing.
CQotdDlg* ShowQotd(CLinkproberApp& app, const QString& address, const QString& result) {
    app.MainFrame()->View()->SwitchTool(kQotd);
    auto* page = qobject_cast<CQotdDlg*>(app.MainFrame()->View()->CurrentPage());
    if (page != nullptr) {
        page->AddressBox()->setEditText(address);
        page->ResultTextControl()->setPlainText(result);
    }
    return page;
}

TEST(ListText, RendersTheColumnsAndTheRowsInTheOrderShown) {
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Port"), QStringLiteral("Service"), QStringLiteral("Status")});
    const QString longName(300, QLatin1Char('n'));
    for (const QStringList& row : {QStringList{"80", "http", "open"}, QStringList{"25", longName, "closed"},
                                   QStringList{"7", "echo"}}) {
        new QTreeWidgetItem(&list, row);
    }
    list.sortItems(0, Qt::AscendingOrder);  // as text: "25" < "7" < "80"
    std::string text;
    ListToText(text, &list);
    EXPECT_EQ(text,
              "Port\tService\tStatus\t\r\n"
              "25\t" +
                  std::string(255, 'n') +
                  "\tclosed\t\r\n"
                  "7\techo\t\t\r\n"
                  "80\thttp\topen\t\r\n");
}

// Ctrl+C, Ctrl+Insert and the menu copy the whole report, even with the cursor in the address field,
// where the field's own copy would take the selected characters only.
TEST(Copy, PutsTheWholeReportOnTheClipboardFromAnAddressField) {
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    CQotdDlg* page =
        ShowQotd(app, QStringLiteral("quotes.example"), QStringLiteral("First line\nSecond line"));
    ASSERT_NE(page, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QLineEdit* field = page->AddressBox()->lineEdit();
    const std::string report = frame->View()->CurrentReport();
    ASSERT_NE(report.find("Second line"), std::string::npos);

    struct Way {
        const char* name;
        std::function<void()> copy;
    };
    const std::vector<Way> ways{
        {"Ctrl+C", [&] { QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier); }},
        {"Ctrl+Insert", [&] { QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier); }},
        {"Edit menu", [&] { frame->CopyAction()->trigger(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QApplication::clipboard()->setText(QStringLiteral("something else"));
        field->setFocus();
        field->setSelection(0, 6);
        ASSERT_TRUE(lp::test::WaitUntil([&] { return field->hasFocus(); }));
        way.copy();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report);
        EXPECT_EQ(field->selectedText(), QStringLiteral("quotes"));  // the field itself is left alone
    }
}

// Text of each page of a PDF, as pdftotext lays it out.
std::vector<std::string> PdfPages(const QString& file) {
    const auto result = lp::test::RunCommand({"pdftotext", "-layout", file.toStdString(), "-"});
    EXPECT_TRUE(result.Succeeded()) << result.output;
    std::vector<std::string> pages;
    std::string page;
    for (char c : result.output) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    return pages;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

struct Rule {
    int top;
    int bottom;
    int left;
    int right;
};

// The pure red pixels of a page rendering, as the rectangle around them.
std::optional<Rule> FindRedRule(const QImage& image) {
    std::optional<Rule> rule;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 220 && colour.green() < 40 && colour.blue() < 40) {
                if (!rule) {
                    rule = Rule{y, y, x, x};
                }
                rule->top = std::min(rule->top, y);
                rule->bottom = std::max(rule->bottom, y);
                rule->left = std::min(rule->left, x);
                rule->right = std::max(rule->right, x);
            }
        }
    }
    return rule;
}

TEST(Print, ALongReportGoesOnSeveralPagesEachWithItsHeader) {
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/pdftotext");
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/pdftoppm");
    QString result;
    for (int i = 1; i <= 150; ++i) {
        result += QStringLiteral("Line %1 of the quotation\n").arg(i, 3, 10, QLatin1Char('0'));
    }
    // Far wider than the paper: cut at the edge, never wrapped onto a line of its own.
    result += QStringLiteral("WIDE") + QString(400, QLatin1Char('w')) + QStringLiteral("TAIL\nLast line");
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    ASSERT_NE(ShowQotd(app, QStringLiteral("quotes.example"), result), nullptr);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(app.MainFrame()->View()->PrintCurrentPage(printer));

    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 3u);
    std::string body;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        std::vector<std::string> lines = Lines(pages[i]);
        std::erase_if(
            lines, [](const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; });
        ASSERT_FALSE(lines.empty());
        // The header: the application name at the left, the page number at the right, on one line.
        const QRegularExpression header(QStringLiteral("^Linkprober +(\\d+)$"));
        const auto match = header.match(QString::fromStdString(lines.front()));
        ASSERT_TRUE(match.hasMatch()) << lines.front();
        EXPECT_EQ(match.captured(1).toInt(), static_cast<int>(i + 1));
        for (std::size_t j = 1; j < lines.size(); ++j) {
            body += lines[j] + "\n";
        }
    }
    // Every line once, in order, over the pages.
    std::size_t from = 0;
    for (int i = 1; i <= 150; ++i) {
        const std::string line = QStringLiteral("Line %1 of").arg(i, 3, 10, QLatin1Char('0')).toStdString();
        const std::size_t at = body.find(line, from);
        ASSERT_NE(at, std::string::npos) << line;
        from = at;
    }
    EXPECT_NE(body.find("Quote of the Day\nInternet Address: quotes.example\n"), std::string::npos);
    const std::vector<std::string> bodyLines = Lines(body);
    const auto wide = std::find_if(bodyLines.begin(), bodyLines.end(),
                                   [](const std::string& line) { return line.starts_with("WIDE"); });
    ASSERT_NE(wide, bodyLines.end());
    EXPECT_EQ(body.find("TAIL"), std::string::npos);
    ASSERT_NE(wide + 1, bodyLines.end());
    EXPECT_EQ(*(wide + 1), "Last line");

    // The rule: pure red, from margin to margin (half an inch each), above the text.
    constexpr int kDpi = 100;
    const QString image = dir.filePath(QStringLiteral("page"));
    const auto render = lp::test::RunCommand({"pdftoppm", "-r", std::to_string(kDpi), "-f", "2", "-l", "2",
                                              "-png", "-singlefile", pdf.toStdString(), image.toStdString()});
    ASSERT_TRUE(render.Succeeded()) << render.output;
    const QImage page(image + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const std::optional<Rule> rule = FindRedRule(page);
    ASSERT_TRUE(rule.has_value());
    EXPECT_NEAR(rule->left, kDpi / 2, 2);
    EXPECT_NEAR(rule->right, page.width() - 1 - kDpi / 2, 2);
    EXPECT_LT(rule->bottom, kDpi / 2);  // above the top margin, where the text starts
    EXPECT_GT(rule->top, kDpi / 8);
    EXPECT_LE(rule->bottom - rule->top, 2);  // a hundredth of an inch
}

// A folder of stand-ins for the desktop's mail tools, first on PATH, and a desktop whose default
// program for mailto: links is given or not; both undone at the end.
class MailDesktop final {
public:
    explicit MailDesktop(bool withXdgEmail, bool withHandler) {
        m_saved = {{"PATH", qgetenv("PATH")},
                   {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                   {"XDG_DATA_DIRS", qgetenv("XDG_DATA_DIRS")},
                   {"XDG_CONFIG_DIRS", qgetenv("XDG_CONFIG_DIRS")},
                   {"LP_MAIL_RECORD", qgetenv("LP_MAIL_RECORD")},
                   {"LP_MAIL_EXIT", qgetenv("LP_MAIL_EXIT")}};
        QDir(m_data.path()).mkpath(QStringLiteral("applications"));
        const QString standIns =
            QString::fromStdString(lp::test::SourceDir()) + QStringLiteral("/tests/gui/stand-ins");
        // Without xdg-email, PATH holds nothing at all: the real one in /usr/bin must not be found.
        qputenv("PATH", withXdgEmail ? (standIns + QStringLiteral(":/usr/bin:/bin")).toUtf8()
                                     : m_data.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        qputenv("XDG_DATA_DIRS", m_data.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_data.path().toUtf8());
        qputenv("LP_MAIL_RECORD", m_record.path().toUtf8());
        qunsetenv("LP_MAIL_EXIT");
        m_mimeApps = lp::test::ConfigDir() + QStringLiteral("/mimeapps.list");
        QFile::remove(m_mimeApps);
        if (withHandler) {
            Write(m_data.filePath(QStringLiteral("applications/lp-test-mail.desktop")),
                  "[Desktop Entry]\nType=Application\nName=Test mail\nExec=true %u\n"
                  "MimeType=x-scheme-handler/mailto;\n");
            Write(m_mimeApps, "[Default Applications]\nx-scheme-handler/mailto=lp-test-mail.desktop\n");
        }
    }
    ~MailDesktop() {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
        QFile::remove(m_mimeApps);
    }
    QString Record() const { return m_record.path(); }

private:
    static void Write(const QString& path, const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_record;
    QString m_mimeApps;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

QString ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList MailErrors() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            texts << box->windowTitle() + QStringLiteral(" | ") + box->text();
            box->close();
        }
    }
    return texts;
}

TEST(Send, HandsTheReportToTheMailProgramAndLeavesNoFileBehind) {
    MailDesktop desktop(true, true);
    QStringList attachments;
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(
            ShowQotd(app, QStringLiteral("quotes.example"), QStringLiteral("A quotation\nwith two lines")),
            nullptr);
        ASSERT_TRUE(lp::test::WaitUntil([&] { return frame->SendAction()->isEnabled(); }));
        const std::string report = frame->View()->CurrentReport();
        // Twice: the second message must not take the first one's file away.
        frame->SendAction()->trigger();
        frame->SendAction()->trigger();
        QStringList calls;
        ASSERT_TRUE(lp::test::WaitUntil([&] {
            calls = QDir(desktop.Record()).entryList({QStringLiteral("call-*")}, QDir::Dirs);
            return calls.size() == 2;
        }));
        for (const QString& call : calls) {
            const QString folder = desktop.Record() + u'/' + call;
            const QStringList args =
                ReadAll(folder + QStringLiteral("/args")).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(args.size(), 2);
            EXPECT_EQ(args[0], QStringLiteral("--attach"));
            EXPECT_EQ(QFileInfo(args[1]).fileName(), QStringLiteral("Quote of the Day.txt"));
            EXPECT_EQ(ReadAll(folder + QStringLiteral("/attachment")).toStdString(), report);
            attachments << args[1];
        }
        EXPECT_NE(attachments[0], attachments[1]);
        // Kept while the program runs (the mail program may read it late), in folders of the user's own.
        for (const QString& path : attachments) {
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                      0);
        }
        EXPECT_TRUE(MailErrors().isEmpty());
        frame->close();
    }
    for (const QString& path : attachments) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path())) << path.toStdString();
    }
}

TEST(Send, AMailProgramThatFailsIsReportedAndItsFileRemovedAtOnce) {
    MailDesktop desktop(true, true);
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(ShowQotd(app, QStringLiteral("quotes.example"), QStringLiteral("text")), nullptr);
    ASSERT_TRUE(lp::test::WaitUntil([&] { return frame->SendAction()->isEnabled(); }));
    struct Case {
        const char* exitCode;
        QString message;
    };
    for (const Case& c :
         {Case{"3", CMailSender::NoMailProgramMessage()}, Case{"4", CMailSender::SendFailedMessage()}}) {
        SCOPED_TRACE(c.exitCode);
        qputenv("LP_MAIL_EXIT", c.exitCode);
        frame->SendAction()->trigger();
        QStringList errors;
        ASSERT_TRUE(lp::test::WaitUntil([&] {
            errors << MailErrors();
            return !errors.isEmpty();
        }));
        EXPECT_EQ(errors, QStringList{QStringLiteral("Linkprober | ") + c.message});
        EXPECT_TRUE(frame->View()->MailSender().AttachmentPaths().isEmpty());
    }
}

TEST(Send, IsDisabledWithoutAMailProgram) {
    struct Case {
        const char* name;
        bool xdgEmail;
        bool handler;
    };
    for (const Case& c : {Case{"no xdg-email", false, true}, Case{"no mailto handler", true, false}}) {
        SCOPED_TRACE(c.name);
        MailDesktop desktop(c.xdgEmail, c.handler);
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        CToolView* view = app.MainFrame()->View();
        ASSERT_NE(view->CurrentPage(), nullptr);
        view->CheckMailAvailable();
        ASSERT_TRUE(lp::test::WaitUntil([&] { return !view->MailCheckRunning(); }));
        EXPECT_FALSE(app.MainFrame()->SendAction()->isEnabled());
    }
}

TEST(Send, StaysEnabledOnceAMailProgramWasFound) {
    MailDesktop desktop(true, true);
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CToolView* view = app.MainFrame()->View();
    ASSERT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->SendAction()->isEnabled(); }));
    QFile::remove(lp::test::ConfigDir() + QStringLiteral("/mimeapps.list"));
    view->SwitchTool(kQotd);
    view->CheckMailAvailable();
    EXPECT_FALSE(view->MailCheckRunning());
    EXPECT_TRUE(app.MainFrame()->SendAction()->isEnabled());
}

}  // namespace
