// The Finger page: the example entry, the bytes sent for each form of entry, in.fingerd's answer, a
// result cleared at every Go, Stop, failures and the report text.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTest>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/finger/page/FingerDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;

constexpr const char* kFingerdAddress = "127.0.9.1";
constexpr const char* kScriptedAddress = "127.0.9.2";
constexpr const char* kNobodyAddress = "127.0.9.3";  // nothing listens there
constexpr const char* kFingerd = "/usr/sbin/in.fingerd";
constexpr std::uint16_t kPort = 79;

class FingerPage : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CFingerDlg>(settings.Get());
        page->resize(700, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Ask(const QString& query) {
        page->QueryBox()->setEditText(query);
        page->Go();
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }

    lp::test::PageSettings settings;
    std::unique_ptr<CFingerDlg> page;
};

TEST_F(FingerPage, FirstStartOffersTheExampleEntry) {
    EXPECT_EQ(page->QueryBox()->Entries(), QStringList{QStringLiteral("oslo@graph.no")});
    EXPECT_EQ(page->ResultTextControl()->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

TEST_F(FingerPage, EmptyEntryWarnsAndStartsNothing) {
    for (const QString& entry : {QString(), QStringLiteral("  \t ")}) {
        SCOPED_TRACE(entry.toStdString());
        Ask(entry);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("Field is required")});
        QTest::keyClick(page->QueryBox(), Qt::Key_Shift);  // a key press closes the balloon
        ASSERT_TRUE(lp::test::WaitUntil([] { return lp::test::BalloonTitles().isEmpty(); }, 2s));
    }
    EXPECT_EQ(page->QueryBox()->Entries(), QStringList{QStringLiteral("oslo@graph.no")});
}

TEST_F(FingerPage, RealFingerdAnswerIsShownAndReported) {
    LP_SKIP_UNLESS_ROOT();  // port 79
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    LP_SKIP_UNLESS_INSTALLED(kFingerd);
    lp::test::XinetdServer xinetd(kFingerdAddress);
    ASSERT_TRUE(xinetd.Start({lp::test::XinetdService::Program("finger", kPort, kFingerd)}));
    Ask(QStringLiteral("root@%1").arg(kFingerdAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    EXPECT_TRUE(Result().contains(QStringLiteral("Login: root"))) << Result().toStdString();
    const std::string report = lp::test::ReportOf(*page);
    EXPECT_EQ(report.rfind("Finger\r\nUser@Domain: root@127.0.9.1\r\n\r\nLogin: root", 0), 0u) << report;
    EXPECT_EQ(page->QueryBox()->Entries().front(), QStringLiteral("root@%1").arg(kFingerdAddress));
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(FingerPage, SendsWhatEachEntryAsksForAndShowsBareLineFeedsAsLines) {
    LP_SKIP_UNLESS_ROOT();
    struct Case {
        QString entry;
        std::string sent;
    };
    const Case cases[] = {
        {QStringLiteral("jane@%1").arg(kScriptedAddress), "jane\r\n"},
        {QStringLiteral("<jane@%1>").arg(kScriptedAddress), "jane\r\n"},
        {QString::fromLatin1(kScriptedAddress), "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        lp::test::ScriptedServer server(kScriptedAddress,
                                        {{Step::ExpectLine(), Step::Send("Login: jane\nNo Plan.\n")}}, kPort);
        ASSERT_TRUE(server.Start());
        Ask(c.entry);
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        ASSERT_TRUE(server.WaitForFinished(1, 5s));
        EXPECT_EQ(server.Received(0), c.sent);
        EXPECT_EQ(Result(), QStringLiteral("Login: jane\nNo Plan.\n"));
    }
}

TEST_F(FingerPage, EveryGoClearsTheResultAlsoWhenTheConnectionFails) {
    LP_SKIP_UNLESS_ROOT();
    page->ResultTextControl()->setPlainText(QStringLiteral("old answer"));
    Ask(QStringLiteral("jane@%1").arg(kNobodyAddress));
    EXPECT_EQ(Result(), QString()) << "cleared at Go";
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(
        lp::test::TakeRunErrors(),
        QStringList{QStringLiteral("Linkprober - Finger | Unable to connect to: %1").arg(kNobodyAddress)});
    EXPECT_EQ(Result(), QString());
}

TEST_F(FingerPage, StopEndsABlockedConnectOrReceiveAtOnce) {
    LP_SKIP_UNLESS_ROOT();
    {
        lp::test::ScriptedServer server(
            kScriptedAddress, {{Step::ExpectLine(), Step::Send("Login: jane\n"), Step::Silent()}}, kPort);
        ASSERT_TRUE(server.Start());
        Ask(QStringLiteral("jane@%1").arg(kScriptedAddress));
        ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Sent(0) == 12 && server.ClientHasRead(0); }));
        const auto elapsed = lp::test::StopAndTime(*page);
        EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
        std::printf("[ measured ] Finger page: Stop during a receive took %lld ms\n",
                    static_cast<long long>(elapsed.count()));
        EXPECT_EQ(Result(), QStringLiteral("Login: jane\n"));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    }
    {
        lp::test::StalledListener stalled(kScriptedAddress, kPort);
        ASSERT_TRUE(stalled.Start());
        Ask(QStringLiteral("jane@%1").arg(kScriptedAddress));
        ASSERT_TRUE(lp::test::WaitUntil([&] { return stalled.HangingConnects() == 1; }));
        const auto elapsed = lp::test::StopAndTime(*page);
        EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
        std::printf("[ measured ] Finger page: Stop during a connect took %lld ms\n",
                    static_cast<long long>(elapsed.count()));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty()) << "a Stop during the connect shows no message";
    }
    lp::test::ExpectIdleButtons(*page);
}

}  // namespace
