// The page framework proven end to end through the Quote of the Day page: Go, Stop, Clear, field
// warnings, run errors, history, report text, against a real xinetd and scripted servers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <chrono>
#include <set>

#include "GuiEnvironment.h"
#include "controls/FlatButton.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/qotd/page/QotdDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Script;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

// Each test binary has loopback addresses of its own (tests/support/README.md).
constexpr const char* kXinetdAddress = "127.0.15.1";
constexpr const char* kScriptedAddress = "127.0.15.2";
constexpr const char* kSecondAddress = "127.0.15.3";
constexpr const char* kNobodyAddress = "127.0.15.4";  // nothing listens there
constexpr std::uint16_t kQotdPort = 17;

class QotdPage : public ::testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();  // port 17
        page = std::make_unique<CQotdDlg>(settings.Get());
        page->resize(700, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void GoTo(const QString& target) {
        page->AddressBox()->setEditText(target);
        page->Go();
    }
    bool WaitIdle(std::chrono::milliseconds limit = 10s) {
        return lp::test::WaitUntil([this] { return page->GetState() == CToolPage::State::Idle; }, limit);
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }
    std::string Report() const {
        std::string report;
        page->GetReport(report);
        return report;
    }
    // Idle again with Go and Clear enabled and Stop disabled and released.
    void ExpectIdleButtons() const {
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        const auto buttons = page->findChildren<CFlatButton*>();
        for (CFlatButton* button : buttons) {
            if (button->text() == QStringLiteral("&Stop")) {
                EXPECT_FALSE(button->isEnabled());
                EXPECT_FALSE(button->isChecked());
            } else if (button->text() == QStringLiteral("&Go") ||
                       button->text() == QStringLiteral("&Clear")) {
                EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
            }
        }
        EXPECT_TRUE(page->AddressBox()->isEnabled());
    }
    // Presses Stop once the run is under way and returns how long the page took to come back to Idle.
    std::chrono::milliseconds StopAndTime() {
        EXPECT_EQ(page->GetState(), CToolPage::State::Running);
        const auto start = Clock::now();
        page->Stop();
        EXPECT_EQ(page->GetState(), CToolPage::State::Stopping);
        EXPECT_TRUE(WaitIdle(5s));
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    lp::test::PageSettings settings;
    std::unique_ptr<CQotdDlg> page;
};

TEST_F(QotdPage, TargetWithoutAHostWarnsAtTheFieldAndStartsNothing) {
    for (const char* typed : {"   ", "@", " user@ ", "<user@>"}) {
        SCOPED_TRACE(typed);
        GoTo(QString::fromLatin1(typed));
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("Internet Address required.")});
        EXPECT_TRUE(page->AddressBox()->Entries().isEmpty());
    }
}

TEST_F(QotdPage, ShowsTheRealServersQuotationWithCrLfAndReportsIt) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    lp::test::XinetdServer xinetd(kXinetdAddress);
    ASSERT_TRUE(xinetd.Start({lp::test::XinetdService::Program("qotd", kQotdPort, lp::test::QotdScript())}));

    GoTo(QStringLiteral("  Quote Server <user@%1>  ").arg(kXinetdAddress));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());

    const std::string quotation = lp::test::Quotation();
    ASSERT_NE(quotation.find('\n'), std::string::npos) << "the fixture's quotation has bare line feeds";
    EXPECT_EQ(Result().toStdString(), quotation);
    std::string crlf;
    for (char c : quotation) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(Report(), "Quote of the Day\r\nInternet Address: " + std::string(kXinetdAddress) + "\r\n\r\n" +
                            crlf + "\r\n");
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QString::fromLatin1(kXinetdAddress)});
    ExpectIdleButtons();
}

TEST_F(QotdPage, StopDuringASlowTransferShowsWhatHadArrived) {
    lp::test::ScriptedServer server(kScriptedAddress,
                                    {{Step::Send("Early words\nmore"),
                                      Step::SendSlowly("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 200ms)}},
                                    kQotdPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    const std::size_t early = std::string("Early words\nmore").size();
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Sent(0) > early && server.ClientHasRead(0); }));
    const auto elapsed = StopAndTime();
    // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound) << "Stop took " << elapsed.count() << " ms";
    EXPECT_TRUE(Result().startsWith(QStringLiteral("Early words\nmorez"))) << Result().toStdString();
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty()) << "a Stop during a receive shows no message";
    ExpectIdleButtons();
}

TEST_F(QotdPage, StopDuringASilentReceiveEndsAtOnce) {
    // One byte first: once the page has read it, it is past its connect and waiting in its receive.
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send("x"), Step::Silent()}}, kQotdPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Sent(0) == 1 && server.ClientHasRead(0); }));
    const auto elapsed = StopAndTime();
    // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound) << "Stop took " << elapsed.count() << " ms";
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ExpectIdleButtons();
}

TEST_F(QotdPage, StopDuringABlockedConnectEndsQuietly) {
    lp::test::StalledListener stalled(kScriptedAddress, kQotdPort);
    ASSERT_TRUE(stalled.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return stalled.HangingConnects() == 1; }));
    const auto elapsed = StopAndTime();
    // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound) << "Stop took " << elapsed.count() << " ms";
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ExpectIdleButtons();
}

TEST_F(QotdPage, FailedConnectionKeepsThePreviousQuotation) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send("Keep me\n"), Step::Close()}}, kQotdPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Result(), QStringLiteral("Keep me\n"));

    GoTo(QString::fromLatin1(kNobodyAddress));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(
        lp::test::TakeRunErrors(),
        QStringList{
            QStringLiteral("Linkprober - Quote of the Day | Unable to connect to: %1").arg(kNobodyAddress)});
    EXPECT_EQ(Result(), QStringLiteral("Keep me\n"));
    EXPECT_EQ(page->AddressBox()->Entries(),
              (QStringList{QString::fromLatin1(kNobodyAddress), QString::fromLatin1(kScriptedAddress)}));
}

TEST_F(QotdPage, HostileServersLeaveAReadableResult) {
    struct Case {
        const char* name;
        Script script;
        QString expected;
    };
    const std::vector<Case> cases{
        {"closes at once", {Step::Close()}, QString()},
        {"reset at once", {Step::Abort()}, QString()},
        {"binary and bare line feeds",
         {Step::Send(std::string("a\nb\r\nc\0d\xff", 9)), Step::Close()},
         QStringLiteral("a\nb\nc\\x00d") + QChar(0xFF)},
        {"rich text shown as it is",
         {Step::Send("<b>bold</b>"), Step::Close()},
         QStringLiteral("<b>bold</b>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->ResultTextControl()->setPlainText(QStringLiteral("previous"));
        lp::test::ScriptedServer server(kScriptedAddress, {c.script}, kQotdPort);
        ASSERT_TRUE(server.Start());
        GoTo(QString::fromLatin1(kScriptedAddress));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Result(), c.expected);
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    }
}

TEST_F(QotdPage, ClearEmptiesTheAddressAndTheResult) {
    page->ResultTextControl()->setPlainText(QStringLiteral("old quotation"));
    page->AddressBox()->setEditText(QStringLiteral("quotes.example"));
    page->Clear();
    EXPECT_TRUE(Result().isEmpty());
    EXPECT_TRUE(page->AddressBox()->currentText().isEmpty());
}

TEST_F(QotdPage, TwoPagesRunAtOnceAndStopIndependently) {
    lp::test::ScriptedServer first(kScriptedAddress, {{Step::Silent()}}, kQotdPort);
    lp::test::ScriptedServer second(
        kSecondAddress, {{Step::Send("second page\n"), Step::Sleep(300ms), Step::Close()}}, kQotdPort);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    lp::test::PageSettings otherSettings;
    CQotdDlg other(otherSettings.Get());
    other.show();

    GoTo(QString::fromLatin1(kScriptedAddress));
    other.AddressBox()->setEditText(QString::fromLatin1(kSecondAddress));
    other.Go();
    EXPECT_EQ(page->GetState(), CToolPage::State::Running);
    EXPECT_EQ(other.GetState(), CToolPage::State::Running);

    ASSERT_TRUE(lp::test::WaitUntil([&] { return other.GetState() == CToolPage::State::Idle; }));
    EXPECT_EQ(other.ResultTextControl()->toPlainText(), QStringLiteral("second page\n"));
    EXPECT_EQ(page->GetState(), CToolPage::State::Running) << "the first page's run goes on";
    StopAndTime();
}

TEST_F(QotdPage, EnterStartsAndEscapeStops) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kQotdPort);
    ASSERT_TRUE(server.Start());
    page->AddressBox()->setEditText(QString::fromLatin1(kScriptedAddress));
    page->AddressBox()->setFocus();
    QTest::keyClick(page->AddressBox(), Qt::Key_Return);
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_TRUE(WaitIdle(5s));
}

// "Prefer IPv6" reaches a name that has both families over IPv6; left off, over IPv4 as ever. In the
// resolver sandbox, whose namespace alone holds the IPv6 address.
TEST_F(QotdPage, PreferIpv6ReachesTheIpv6AddressOfANameWithBoth) {
    ASSERT_TRUE(lp::test::ResolverSandbox::Enter());
    const std::vector<std::string> add{"ip", "addr", "add", "2001:db8::15/128", "dev", "lo", "nodad"};
    const lp::test::CommandResult added = lp::test::RunCommand(add);
    ASSERT_TRUE(added.Succeeded() || added.output.find("exists") != std::string::npos) << added.Describe(add);
    ASSERT_TRUE(lp::test::ResolverSandbox::SetHosts("127.0.15.5 both.lp.test\n2001:db8::15 both.lp.test\n"));
    lp::test::ScriptedServer four("127.0.15.5", {{Step::Send("over four\n")}}, kQotdPort);
    lp::test::ScriptedServer six("2001:db8::15", {{Step::Send("over six\n")}}, kQotdPort);
    ASSERT_TRUE(four.Start());
    ASSERT_TRUE(six.Start());

    auto* prefer = page->findChild<QCheckBox*>();
    ASSERT_NE(prefer, nullptr);
    EXPECT_EQ(prefer->text(), QStringLiteral("Prefer IPv6"));
    EXPECT_FALSE(prefer->isChecked());
    GoTo(QStringLiteral("both.lp.test"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Result().trimmed(), QStringLiteral("over four"));

    prefer->setChecked(true);
    GoTo(QStringLiteral("both.lp.test"));
    EXPECT_FALSE(prefer->isEnabled()) << "the choice is fixed while a run goes on";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Result().trimmed(), QStringLiteral("over six"));
    EXPECT_TRUE(prefer->isEnabled());

    GoTo(QStringLiteral("[2001:db8::15]"));  // an address is reached as it is, whatever the choice
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Result().trimmed(), QStringLiteral("over six"));
    EXPECT_EQ(page->AddressBox()->currentText(), QStringLiteral("2001:db8::15"));
}

}  // namespace
