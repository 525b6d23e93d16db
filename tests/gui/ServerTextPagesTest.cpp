// The pages that show a server's text, against servers that send what a terminal or a text field should
// never take raw: escapes, a CR alone, a zero octet, Latin-1, and 4 MiB without a line end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <functional>
#include <iostream>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/LongLines.h"
#include "controls/ResultText.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/ScriptedServer.h"
#include "tools/common/StreamQuery.h"
#include "tools/daytime/page/DaytimeDlg.h"
#include "tools/echoplus/page/EchoPlusDlg.h"
#include "tools/finger/page/FingerDlg.h"
#include "tools/qotd/page/QotdDlg.h"
#include "tools/whois/page/WhoisDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kServerAddress = "127.0.41.1";
// What the issue of a freeze was measured against: one line that a page must never lay out whole.
constexpr std::size_t kEndlessLine = lp::kMaxReplyBytes - 1;

// Every block of a text field, joined by "\n": what the field shows, unlike toPlainText, which turns a
// no-break space into a blank.
QString Shown(const QPlainTextEdit* edit) {
    QStringList lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    return lines.join(QLatin1Char('\n'));
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// One page that shows a server's text: how to open it on the server, and where its text shows.
struct PageKind {
    const char* name;
    std::uint16_t port;
    bool readsARequest;  // the server reads a line before it answers
    std::function<std::unique_ptr<CToolPage>(AppSettings&)> make;
    std::function<void(CToolPage&)> aim;  // fills the page's fields for the server at kServerAddress
    std::function<QString(const CToolPage&)> shown;
    bool staysConnected = false;  // a session that the user ends with Stop
};

template <class Page>
std::function<std::unique_ptr<CToolPage>(AppSettings&)> Make() {
    return [](AppSettings& settings) { return std::make_unique<Page>(settings); };
}
template <class Page>
const Page& As(const CToolPage& page) {
    return static_cast<const Page&>(page);
}
template <class Page>
Page& As(CToolPage& page) {
    return static_cast<Page&>(page);
}

const PageKind kWhois{"Whois",
                      43,
                      true,
                      Make<CWhoisDlg>(),
                      [](CToolPage& page) {
                          As<CWhoisDlg>(page).QueryBox()->setEditText(QStringLiteral("a.test"));
                          As<CWhoisDlg>(page).ServerBox()->setEditText(QString::fromLatin1(kServerAddress));
                      },
                      [](const CToolPage& page) { return Shown(As<CWhoisDlg>(page).ResultTextControl()); }};
const PageKind kFinger{"Finger",
                       79,
                       true,
                       Make<CFingerDlg>(),
                       [](CToolPage& page) {
                           As<CFingerDlg>(page).QueryBox()->setEditText(QStringLiteral("jo@") +
                                                                        QString::fromLatin1(kServerAddress));
                       },
                       [](const CToolPage& page) { return Shown(As<CFingerDlg>(page).ResultTextControl()); }};
const PageKind kQotd{"Quote of the Day",
                     17,
                     false,
                     Make<CQotdDlg>(),
                     [](CToolPage& page) {
                         As<CQotdDlg>(page).AddressBox()->setEditText(QString::fromLatin1(kServerAddress));
                     },
                     [](const CToolPage& page) { return Shown(As<CQotdDlg>(page).ResultTextControl()); }};
const PageKind kDaytime{
    "Daytime",
    13,
    false,
    Make<CDaytimeDlg>(),
    [](CToolPage& page) {
        As<CDaytimeDlg>(page).TransportButton(lp::daytime::Transport::Tcp)->setChecked(true);
        As<CDaytimeDlg>(page).ServerBox()->setEditText(QString::fromLatin1(kServerAddress));
    },
    [](const CToolPage& page) { return As<CDaytimeDlg>(page).ResultField()->text(); }};
const PageKind kEchoPlus{"Echo Plus",
                         7,
                         false,
                         Make<CEchoPlusDlg>(),
                         [](CToolPage& page) {
                             auto& echo = As<CEchoPlusDlg>(page);
                             echo.EchoChoice()->setChecked(true);
                             echo.TcpChoice()->setChecked(true);
                             echo.ShowAsHex()->setChecked(false);
                             echo.ServerBox()->setEditText(QString::fromLatin1(kServerAddress));
                         },
                         [](const CToolPage& page) { return Shown(As<CEchoPlusDlg>(page).ReceivedField()); },
                         true};

class ServerTextPages : public ::testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // the services' own ports, below 1024
    void TearDown() override { lp::test::TakeRunErrors(); }

    std::unique_ptr<CToolPage> Open(const PageKind& kind) {
        std::unique_ptr<CToolPage> page = kind.make(settings.Get());
        page->resize(700, 400);
        page->show();
        kind.aim(*page);
        return page;
    }

    lp::test::PageSettings settings;
};

TEST_F(ServerTextPages, HostileBytesShowHarmlesslyInThePageAndTheReportAndLatin1IsKept) {
    for (const PageKind* kind : {&kWhois, &kFinger, &kQotd, &kDaytime, &kEchoPlus}) {
        SCOPED_TRACE(kind->name);
        lp::test::Script script;
        if (kind->readsARequest) {
            script.push_back(Step::ExpectLine());
        }
        script.push_back(Step::Send(lp::test::HostileLine()));
        script.push_back(kind->staysConnected ? Step::Silent() : Step::Close());
        lp::test::ScriptedServer server(kServerAddress, {script}, kind->port);
        ASSERT_TRUE(server.Start());
        std::unique_ptr<CToolPage> page = Open(*kind);
        page->Go();
        ASSERT_TRUE(lp::test::WaitUntil([&] { return kind->shown(*page).contains(QStringLiteral(" end")); }));
        if (kind->staysConnected) {
            page->Stop();
        }
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());

        for (const std::string& text : {Utf8(kind->shown(*page)), lp::test::ReportOf(*page)}) {
            EXPECT_EQ(lp::test::FirstRawControl(text), "") << text;
            EXPECT_NE(text.find(lp::test::HostileLatin1AsUtf8()), std::string::npos) << text;
            for (const char* escaped : lp::test::kShownEscapes) {
                EXPECT_NE(text.find(escaped), std::string::npos) << escaped << " in " << text;
            }
        }
    }
}

// The line is taken in by the worker at loopback speed; what once froze the window was laying it out whole.
TEST_F(ServerTextPages, AnEndlessLineLeavesTheWindowAnsweringAndTheReportWhole) {
    const std::string line(kEndlessLine, 'x');
    for (const PageKind* kind : {&kWhois, &kFinger, &kQotd}) {
        SCOPED_TRACE(kind->name);
        {
            lp::test::ScriptedServer server(kServerAddress, {{Step::Send(line), Step::Silent()}}, kind->port);
            ASSERT_TRUE(server.Start());
            std::unique_ptr<CToolPage> page = Open(*kind);
            page->Go();
            ASSERT_TRUE(lp::test::WaitUntil(
                [&] { return server.Sent(0) == line.size() && server.ClientHasRead(0); }, 30s));
            const auto stop = lp::test::StopAndTime(*page);
            std::cout << "[ measured ] " << kind->name << ": Stop after a 4 MiB line took " << stop.count()
                      << " ms\n";
            EXPECT_LT(stop, 1s);
            const std::string report = lp::test::ReportOf(*page);
            EXPECT_NE(report.find("\r\n\r\n" + line + "\r\n"), std::string::npos)
                << "the whole line, unbroken";
            const CResultText* result = page->findChild<CResultText*>();
            ASSERT_TRUE(lp::test::WaitUntil([&] { return !result->IsShowing(); }));
            const QString shown = kind->shown(*page);
            EXPECT_EQ(shown.count(QLatin1Char('x')), static_cast<qsizetype>(line.size()));
            EXPECT_LE(shown.indexOf(QLatin1Char('\n')), longlines::kLineCharacters);
            EXPECT_EQ(result->verticalScrollBar()->value(), 0) << "an answer is shown from its beginning";
        }
        {
            lp::test::ScriptedServer server(kServerAddress, {{Step::Send(line), Step::Silent()}}, kind->port);
            ASSERT_TRUE(server.Start());
            std::unique_ptr<CToolPage> page = Open(*kind);
            page->Go();
            ASSERT_TRUE(lp::test::WaitUntil(
                [&] { return server.Sent(0) == line.size() && server.ClientHasRead(0); }, 30s));
            const auto start = Clock::now();
            page.reset();
            const auto close = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            std::cout << "[ measured ] " << kind->name << ": closing the page took " << close.count()
                      << " ms\n";
            EXPECT_LT(close, 1s);
        }
        {
            lp::test::ScriptedServer server(kServerAddress, {{Step::Send(line), Step::Close()}}, kind->port);
            ASSERT_TRUE(server.Start());
            std::unique_ptr<CToolPage> page = Open(*kind);
            const lp::test::StallMeter stalls;
            page->Go();
            ASSERT_TRUE(lp::test::WaitIdle(*page, 30s));
            const qint64 longest = stalls.LongestMs();
            std::cout << "[ measured ] " << kind->name
                      << ": longest event-loop stall while a 4 MiB line came " << longest << " ms\n";
            EXPECT_LT(longest, 1000);
            EXPECT_NE(lp::test::ReportOf(*page).find("\r\n\r\n" + line + "\r\n"), std::string::npos);
        }
    }
}

// Megabytes go into the field a piece per turn of the event loop; the report has all of it at once, and
// any other change (Clear, a new run) drops what was still to come.
TEST(ResultText, ALongAnswerGoesInByPiecesAndTheReportNeverMissesAPart) {
    QString answer;
    for (int i = 0; answer.size() < 5 * CResultText::kFeedCharacters; ++i) {
        answer += QString(i % 3 == 0 ? 3000 : 70, QLatin1Char('a' + i % 26)) + QLatin1Char('\n');
    }
    QString report = answer;
    report.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    CResultText field;
    field.ShowLongText(answer);
    EXPECT_TRUE(field.IsShowing());
    EXPECT_LT(field.document()->characterCount(), answer.size());
    EXPECT_EQ(field.ReportText(), report) << "with the part still to come";
    ASSERT_TRUE(lp::test::WaitUntil([&] { return !field.IsShowing(); }));
    EXPECT_EQ(field.ReportText(), report);

    field.ShowLongText(answer);
    field.clear();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(field.IsShowing());
    EXPECT_EQ(field.ReportText(), QString());
    EXPECT_TRUE(field.document()->isEmpty());
}

}  // namespace
