// The Active Connections, Network Statistics and Route Table pages on this machine's own tables: polls and
// their "Start:" rows, clearing between polls, the protocol choice, the "All" rule and the report texts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultList.h"
#include "controls/ResultText.h"
#include "core/HostLookup.h"
#include "settings/SettingsStore.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "tools/connections/page/ActiveConnectionsDlg.h"
#include "tools/netstat/engine/NetStatEngine.h"
#include "tools/netstat/page/NetworkStatisticsDlg.h"
#include "tools/routes/page/RouteTableDlg.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A TCP listener on 127.0.0.1 at a port the system picks, for a row the test knows.
class Listener final {
public:
    Listener() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof where;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&where), size), 0);
        EXPECT_EQ(::listen(m_fd, 1), 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&where), &size);
        m_port = ntohs(where.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The row the page shows for it.
    std::vector<std::string> Row() const {
        return {"TCP", lp::LocalHostName() + ":" + lp::ServiceName(m_port, "tcp"), "0.0.0.0:0", "LISTENING"};
    }

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

long Count(const Rows& rows, const std::vector<std::string>& row) {
    return std::count(rows.begin(), rows.end(), row);
}

long StartRows(const Rows& rows) {
    return std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.at(0) == "Start:"; });
}

// The page names every remote end by a reverse lookup: the tests run in the resolver sandbox, so that no
// lookup leaves the machine and only the test's own connections are listed.
class ActiveConnectionsPage : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(lp::test::ResolverSandbox::Enter());
        listener = std::make_unique<Listener>();
        page = std::make_unique<CActiveConnectionsDlg>(settings.Get());
        page->resize(700, 420);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }
    // Ticks "Refresh every:" with an interval of 00:00 and the clear choice given, and starts.
    void StartPolling(bool clearBetweenPolls) {
        page->RefreshBox()->setChecked(true);
        page->IntervalField()->setTime(QTime(0, 0, 0));
        page->ClearPollBox()->setChecked(clearBetweenPolls);
        page->Go();
    }
    Rows ListRows() const { return page->List()->Rows(); }

    lp::test::PageSettings settings;
    std::unique_ptr<Listener> listener;  // made inside the sandbox
    std::unique_ptr<CActiveConnectionsDlg> page;
};

TEST_F(ActiveConnectionsPage, OnePollWithoutStartRowShowsAListenerAndTheReport) {
    EXPECT_EQ(page->List()->HeaderTexts(),
              (QStringList{"Protocol", "Local Address", "Remote Address", "Current State"}));
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    lp::test::ExpectIdleButtons(*page);
    const Rows rows = ListRows();
    EXPECT_EQ(StartRows(rows), 0);
    EXPECT_EQ(Count(rows, listener->Row()), 1);
    const std::string report = lp::test::ReportOf(*page);
    EXPECT_EQ(
        report.rfind("Active Connections\r\n\r\nProtocol\tLocal Address\tRemote Address\tCurrent State\t\r\n",
                     0),
        0U);
}

TEST_F(ActiveConnectionsPage, PollsAppendAfterATimedStartRowUntilStop) {
    StartPolling(false);
    ASSERT_TRUE(lp::test::WaitUntil([this] { return StartRows(ListRows()) >= 3; }));
    page->Stop();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const Rows rows = ListRows();
    ASSERT_EQ(rows.at(0).at(0), "Start:");
    const QRegularExpression time(QStringLiteral("^\\*\\*\\* \\d\\d:\\d\\d:\\d\\d \\*\\*\\*$"));
    for (const auto& row : rows) {
        if (row.at(0) == "Start:") {
            EXPECT_TRUE(time.match(QString::fromStdString(row.at(1))).hasMatch()) << row.at(1);
        }
    }
    // Every poll that went through lists the listener once; the last one may have been stopped early.
    const long starts = StartRows(rows);
    EXPECT_GE(Count(rows, listener->Row()), starts - 1);
    EXPECT_LE(Count(rows, listener->Row()), starts);
}

TEST_F(ActiveConnectionsPage, ClearingBetweenPollsKeepsOnlyTheLatestPoll) {
    StartPolling(true);
    int seen = 0;
    ASSERT_TRUE(lp::test::WaitUntil([this, &seen] {
        const Rows rows = ListRows();
        EXPECT_LE(StartRows(rows), 1);
        if (!rows.empty()) {
            EXPECT_EQ(rows.front().at(0), "Start:");
        }
        EXPECT_LE(Count(rows, listener->Row()), 1);
        return ++seen >= 200;
    }));
    page->Stop();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
}

TEST_F(ActiveConnectionsPage, UdpShowsNoTcpRowAndChoicesAreKeptAtOnce) {
    page->ProtocolButton(2)->setChecked(true);
    std::int32_t stored = -1;
    ASSERT_TRUE(
        settings.Get().settings.ReadNumber(QStringLiteral("NetStat"), QStringLiteral("Proto"), stored));
    EXPECT_EQ(stored, 2);
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    for (const auto& row : ListRows()) {
        EXPECT_EQ(row.at(0), "UDP");
        EXPECT_EQ(row.at(2), "*:*");
        EXPECT_EQ(row.at(3), "");
    }
}

TEST(NetworkStatisticsPage, TheAllBoxRuleAndOneChosenBlock) {
    lp::test::PageSettings settings;
    CNetworkStatisticsDlg page(settings.Get());
    page.show();
    EXPECT_EQ(page.Mask(), lp::netstat::kAll);
    EXPECT_TRUE(page.AllBox()->isChecked());
    EXPECT_FALSE(page.GroupBox(lp::netstat::kTcp)->isEnabled());

    page.AllBox()->click();
    EXPECT_EQ(page.Mask(), 0U);
    EXPECT_TRUE(page.GroupBox(lp::netstat::kTcp)->isEnabled());
    EXPECT_FALSE(page.GroupBox(lp::netstat::kTcp)->isChecked());
    page.GroupBox(lp::netstat::kTcp)->click();
    EXPECT_EQ(page.Mask(), lp::netstat::kTcp);

    page.Go();
    ASSERT_TRUE(lp::test::WaitIdle(page));
    const std::string report = lp::test::ReportOf(page);
    EXPECT_EQ(report.rfind("Network Statistics\r\n\r\nTCP Statistics:\r\nActive opens \t\t\t", 0), 0U)
        << report;
    EXPECT_EQ(report.find("UDP Statistics:"), std::string::npos);
    page.SaveSettings();
    std::int32_t stored = 0;
    settings.Get().settings.ReadNumber(QStringLiteral("NetStat2"), QStringLiteral("Check"), stored);
    EXPECT_EQ(stored, 2);
}

TEST(RouteTablePage, ListsLoopbackAs127001AndReportsBothLists) {
    lp::test::PageSettings settings;
    CRouteTableDlg page(settings.Get());
    page.resize(700, 420);
    page.show();
    page.Go();
    ASSERT_TRUE(lp::test::WaitIdle(page));
    const Rows interfaces = page.Interfaces()->Rows();
    EXPECT_EQ(Count(interfaces, {"127.0.0.1", "lo"}), 1);
    EXPECT_EQ(page.Routes()->HeaderTexts(),
              (QStringList{"Network Destination", "Netmask", "Gateway", "Interface", "Metric"}));
    const std::string report = lp::test::ReportOf(page);
    EXPECT_EQ(report.rfind("Route Table\r\n\r\nInterface List\r\n Address\tInterface\t\r\n", 0), 0U)
        << report;
    EXPECT_NE(report.find("\r\n\r\n\r\nRoute Table\r\nNetwork Destination\t"), std::string::npos);
    page.Clear();
    EXPECT_TRUE(page.Interfaces()->Rows().empty());
}

// The address columns grow for an IPv6 address, which a column sized for IPv4 cannot hold; IPv4 rows
// leave them as they are.
TEST(ResultListColumns, GrowForIpv6AddressesOnly) {
    CResultList list(CResultList::ColumnsOf({"Protocol", "Local Address"}, {2, 125}));
    const int width = list.columnWidth(1);
    list.FitColumnsToIpv6({{"TCP", "192.0.2.1:https"}, {"TCP", "some-host.example:8080"}}, {1});
    EXPECT_EQ(list.columnWidth(1), width);
    const std::string wide = "[2001:db8:1234:5678:9abc:def0:1234:5678]:65535";
    list.FitColumnsToIpv6({{"TCP", wide}}, {1});
    EXPECT_GT(list.columnWidth(1), list.fontMetrics().horizontalAdvance(QString::fromStdString(wide)));
}

}  // namespace
