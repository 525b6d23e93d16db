// The Daytime page against xinetd's daytime service over TCP and UDP and scripted servers: the one-line
// result, a UDP server that never answers, a close without words, Stop, failures and the report text.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QRegularExpression>
#include <thread>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/daytime/page/DaytimeDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::daytime::Transport;
using lp::test::Step;

constexpr const char* kXinetdAddress = "127.0.6.1";
constexpr const char* kScriptedAddress = "127.0.6.2";
constexpr const char* kNobodyAddress = "127.0.6.3";  // nothing listens there
constexpr std::uint16_t kPort = 13;

class DaytimePage : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CDaytimeDlg>(settings.Get());
        page->resize(700, 300);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Ask(const QString& server, Transport transport) {
        page->TransportButton(transport)->click();
        page->ServerBox()->setEditText(server);
        page->Go();
    }
    QString Result() const { return page->ResultField()->text(); }

    lp::test::PageSettings settings;
    std::unique_ptr<CDaytimeDlg> page;
};

TEST_F(DaytimePage, FirstStartChoosesTcpAndOffersPublicServers) {
    EXPECT_TRUE(page->TransportButton(Transport::Tcp)->isChecked());
    EXPECT_EQ(page->ServerBox()->currentText(), QStringLiteral("time.nist.gov"));
    EXPECT_EQ(page->ResultField()->alignment(), Qt::AlignCenter);
}

TEST_F(DaytimePage, EmptyServerWarnsAndStartsNothing) {
    Ask(QStringLiteral(" "), Transport::Tcp);
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("A target computer is required")});
}

TEST_F(DaytimePage, RealServerOverTcpAndUdpShowsOneLineAndReportsIt) {
    LP_SKIP_UNLESS_ROOT();  // port 13
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    lp::test::XinetdServer xinetd(kXinetdAddress);
    ASSERT_TRUE(
        xinetd.Start({lp::test::XinetdService::Internal("daytime", lp::test::Transport::Tcp, kPort),
                      lp::test::XinetdService::Internal("daytime", lp::test::Transport::Udp, kPort)}));
    const QRegularExpression daytime(QStringLiteral("^\\d\\d [A-Z]{3} \\d{4} \\d\\d:\\d\\d:\\d\\d UTC$"));
    for (const Transport transport : {Transport::Tcp, Transport::Udp}) {
        SCOPED_TRACE(transport == Transport::Udp ? "udp" : "tcp");
        page->ResultField()->clear();
        Ask(QString::fromLatin1(kXinetdAddress), transport);
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
        EXPECT_TRUE(daytime.match(Result()).hasMatch()) << Result().toStdString();
        EXPECT_EQ(lp::test::ReportOf(*page),
                  "Daytime\r\nDaytime Server: 127.0.6.1\r\n\r\n" + Result().toStdString() + "\r\n");
        lp::test::ExpectIdleButtons(*page);
    }
}

TEST_F(DaytimePage, SilentUdpServerEndsWithAMessageAndKeepsTheField) {
    LP_SKIP_UNLESS_ROOT();
    lp::test::UdpResponder silent(kScriptedAddress, kPort);
    ASSERT_TRUE(silent.Start());
    page->ResultField()->setText(QStringLiteral("earlier reply"));
    Ask(QString::fromLatin1(kScriptedAddress), Transport::Udp);
    ASSERT_TRUE(lp::test::WaitIdle(*page, 10s));
    EXPECT_EQ(lp::test::TakeRunErrors(),
              QStringList{QStringLiteral("Linkprober - Daytime | No reply from: %1").arg(kScriptedAddress)});
    EXPECT_EQ(Result(), QStringLiteral("earlier reply"));
    ASSERT_EQ(silent.Received().size(), 1u);
    EXPECT_EQ(silent.Received()[0].bytes, std::string(1, '\0'));
}

TEST_F(DaytimePage, CloseWithoutWordsKeepsTheFieldAndARefusalSaysSo) {
    LP_SKIP_UNLESS_ROOT();
    page->ResultField()->setText(QStringLiteral("earlier reply"));
    {
        lp::test::ScriptedServer server(kScriptedAddress, {{Step::Close()}}, kPort);
        ASSERT_TRUE(server.Start());
        Ask(QString::fromLatin1(kScriptedAddress), Transport::Tcp);
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
        EXPECT_EQ(Result(), QStringLiteral("earlier reply"));
    }
    for (const Transport transport : {Transport::Tcp, Transport::Udp}) {
        Ask(QString::fromLatin1(kNobodyAddress), transport);
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        EXPECT_EQ(lp::test::TakeRunErrors(),
                  QStringList{
                      QStringLiteral("Linkprober - Daytime | Unable to connect to: %1").arg(kNobodyAddress)});
        EXPECT_EQ(Result(), QStringLiteral("earlier reply"));
    }
}

TEST_F(DaytimePage, AReplyOfManyLinesIsOneLineShownFromItsStart) {
    LP_SKIP_UNLESS_ROOT();
    std::string lines;
    for (int i = 0; i < 12; ++i) {
        lines += "line " + std::to_string(i) + " of a server that says too much\r\n";
    }
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send(lines)}}, kPort);
    ASSERT_TRUE(server.Start());
    Ask(QString::fromLatin1(kScriptedAddress), Transport::Tcp);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(Result().startsWith(QStringLiteral("line 0 of a server that says too much line 1 ")));
    EXPECT_FALSE(Result().contains(QLatin1Char('\n')));
    EXPECT_EQ(page->ResultField()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(page->ResultField()->height(), page->ResultField()->fontMetrics().height() + 8);
}

TEST_F(DaytimePage, StopDuringASilentWaitEndsAtOnceWithoutAMessage) {
    LP_SKIP_UNLESS_ROOT();
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kPort);
    ASSERT_TRUE(server.Start());
    Ask(QString::fromLatin1(kScriptedAddress), Transport::Tcp);
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));
    std::this_thread::sleep_for(100ms);
    const auto elapsed = lp::test::StopAndTime(*page);
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
    std::printf("[ measured ] Daytime page: Stop during the wait took %lld ms\n",
                static_cast<long long>(elapsed.count()));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(DaytimePage, SocketTypeIsStoredWhenClickedAndHistoryAtTheEnd) {
    page->TransportButton(Transport::Udp)->click();
    {
        CDaytimeDlg other(settings.Get());
        EXPECT_TRUE(other.TransportButton(Transport::Udp)->isChecked());
    }
    page->ServerBox()->AddToHistory(QStringLiteral("daytime.example.org"));
    page->SaveSettings();
    page.reset();
    CDaytimeDlg again(settings.Get());
    EXPECT_TRUE(again.TransportButton(Transport::Udp)->isChecked());
    EXPECT_EQ(again.ServerBox()->currentText(), QStringLiteral("daytime.example.org"));
}

}  // namespace
