// The Whois page: its two history boxes and built-in servers, the exact query sent, the answer with
// proper line breaks, Stop, failures and the report text, against scripted whois servers.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "tools/whois/page/WhoisDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;

constexpr const char* kServerAddress = "127.0.4.1";
constexpr const char* kNobodyAddress = "127.0.4.2";  // nothing listens there
constexpr std::uint16_t kPort = 43;

class WhoisPage : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CWhoisDlg>(settings.Get());
        page->resize(700, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Ask(const QString& query, const QString& server) {
        page->QueryBox()->setEditText(query);
        page->ServerBox()->setEditText(server);
        page->Go();
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }

    lp::test::PageSettings settings;
    std::unique_ptr<CWhoisDlg> page;
};

TEST_F(WhoisPage, FirstStartOffersTheFivePublicServersGeneralRegistryFirst) {
    EXPECT_EQ(page->ServerBox()->Entries(),
              (QStringList{"whois.internic.net", "whois.ripe.net", "whois.apnic.net", "whois.nic.mil",
                           "whois.nic.gov"}));
    EXPECT_EQ(page->ServerBox()->currentText(), QStringLiteral("whois.internic.net"));
    EXPECT_TRUE(page->QueryBox()->Entries().isEmpty());
    EXPECT_EQ(page->ResultTextControl()->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

TEST_F(WhoisPage, EmptyServerWarnsAndConnectsNowhere) {
    Ask(QStringLiteral("example.com"), QStringLiteral("   "));
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("Internet Address is Invalid.")});
}

TEST_F(WhoisPage, ShowsTheAnswerWithLineBreaksAndReportsIt) {
    LP_SKIP_UNLESS_ROOT();  // port 43
    lp::test::ScriptedServer server(
        kServerAddress, {{Step::ExpectLine(), Step::Send("domain: EXAMPLE.COM\n\tstatus: ok\n")}}, kPort);
    ASSERT_TRUE(server.Start());
    Ask(QStringLiteral(" Jane <jane@example.com> "), QString::fromLatin1(kServerAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ASSERT_TRUE(server.WaitForFinished(1, 5s));
    EXPECT_EQ(server.Received(0), "jane@example.com\r\n");
    EXPECT_EQ(Result(), QStringLiteral("domain: EXAMPLE.COM\n\tstatus: ok\n"));
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Whois\r\nQuery: Jane <jane@example.com>\r\nWhois Server: 127.0.4.1\r\n\r\n"
              "domain: EXAMPLE.COM\r\n\tstatus: ok\r\n\r\n");
    EXPECT_EQ(page->QueryBox()->Entries(), QStringList{QStringLiteral("Jane <jane@example.com>")});
    EXPECT_EQ(page->ServerBox()->Entries().front(), QString::fromLatin1(kServerAddress));
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(WhoisPage, FailedConnectionKeepsTheOldAnswerAndAServerSayingNothingEmptiesIt) {
    LP_SKIP_UNLESS_ROOT();
    page->ResultTextControl()->setPlainText(QStringLiteral("old answer"));
    Ask(QStringLiteral("example.com"), QString::fromLatin1(kNobodyAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(
        lp::test::TakeRunErrors(),
        QStringList{QStringLiteral("Linkprober - Whois | Unable to connect to: %1").arg(kNobodyAddress)});
    EXPECT_EQ(Result(), QStringLiteral("old answer"));

    lp::test::ScriptedServer server(kServerAddress, {{Step::ExpectLine(), Step::Close()}}, kPort);
    ASSERT_TRUE(server.Start());
    Ask(QStringLiteral("example.com"), QString::fromLatin1(kServerAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    EXPECT_EQ(Result(), QString());
}

TEST_F(WhoisPage, StopEndsABlockedConnectOrReceiveAtOnce) {
    LP_SKIP_UNLESS_ROOT();
    {
        lp::test::ScriptedServer server(
            kServerAddress, {{Step::ExpectLine(), Step::Send("partial\n"), Step::Silent()}}, kPort);
        ASSERT_TRUE(server.Start());
        Ask(QStringLiteral("example.com"), QString::fromLatin1(kServerAddress));
        ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Sent(0) == 8 && server.ClientHasRead(0); }));
        const auto elapsed = lp::test::StopAndTime(*page);
        EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
        std::printf("[ measured ] Whois page: Stop during a receive took %lld ms\n",
                    static_cast<long long>(elapsed.count()));
        EXPECT_EQ(Result(), QStringLiteral("partial\n"));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty()) << "a Stop during a receive shows no message";
        lp::test::ExpectIdleButtons(*page);
    }
    {
        lp::test::StalledListener stalled(kServerAddress, kPort);
        ASSERT_TRUE(stalled.Start());
        Ask(QStringLiteral("example.com"), QString::fromLatin1(kServerAddress));
        ASSERT_TRUE(lp::test::WaitUntil([&] { return stalled.HangingConnects() == 1; }));
        const auto elapsed = lp::test::StopAndTime(*page);
        EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
        std::printf("[ measured ] Whois page: Stop during a connect took %lld ms\n",
                    static_cast<long long>(elapsed.count()));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty()) << "a Stop during the connect shows no message";
    }
}

TEST_F(WhoisPage, AFloodIsCutAndTheCutIsShown) {
    LP_SKIP_UNLESS_ROOT();
    lp::test::ScriptedServer server(
        kServerAddress, {{Step::ExpectLine(), Step::FloodUntilClosed(std::string(99, 'x') + "\n")}}, kPort);
    ASSERT_TRUE(server.Start());
    Ask(QStringLiteral("example.com"), QString::fromLatin1(kServerAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page, 30s));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return !page->ResultTextControl()->IsShowing(); }));
    EXPECT_TRUE(Result().endsWith(QStringLiteral("\n[The answer was cut after 4194304 bytes.]")))
        << Result().right(80).toStdString();
}

TEST_F(WhoisPage, HistoriesSurviveARestart) {
    page->QueryBox()->AddToHistory(QStringLiteral("example.org"));
    page->ServerBox()->AddToHistory(QStringLiteral("whois.example.net"));
    page->SaveSettings();
    page.reset();
    CWhoisDlg again(settings.Get());
    EXPECT_EQ(again.QueryBox()->Entries(), QStringList{QStringLiteral("example.org")});
    EXPECT_EQ(again.ServerBox()->Entries().front(), QStringLiteral("whois.example.net"));
    EXPECT_EQ(again.ServerBox()->Entries().size(), 6) << "the built-in servers were saved with it";
}

}  // namespace
