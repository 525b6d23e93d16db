// The Ping page offscreen. Its worker runs in the client namespace of the ICMP test network: the test
// thread enters the namespace around Go, and the worker thread it starts is born there.
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "DelayedEchoResponder.h"
#include "GuiEnvironment.h"
#include "PingNetwork.h"
#include "app/ToolCatalogue.h"
#include "controls/FlatButton.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "icmp/IcmpMessages.h"
#include "icmp/graph/ResponseGraph.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ResolverFiles.h"
#include "support/StopTiming.h"
#include "tools/ping/page/PingDlg.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// The calling thread acts as another user until this goes; threads it starts meanwhile are that user.
// (The raw system calls change one thread only; the C library's wrappers would change every thread.)
class ThreadUser final {
public:
    ThreadUser(uid_t uid, gid_t gid) {
        m_ok = ::syscall(SYS_setresgid, -1, gid, -1) == 0 && ::syscall(SYS_setresuid, -1, uid, -1) == 0;
    }
    ~ThreadUser() {
        ::syscall(SYS_setresuid, -1, 0, -1);
        ::syscall(SYS_setresgid, -1, 0, -1);
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// The page alone, for what needs no network.
class PingPageFields : public testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CPingDlg>(settings.Get());
        page->resize(800, 600);
        page->show();
    }
    void TearDown() override {
        TakeRunErrors();
        page.reset();
    }

    // Fields for a short run: Endless off, the given count, time-out and delay.
    void Fields(int count, int timeoutMs, int delayMs) {
        page->EndlessBox()->setChecked(false);
        page->NumPingsBox()->setValue(count);
        page->TimeoutBox()->setValue(timeoutMs);
        page->DelayBox()->setValue(delayMs);
    }

    PageSettings settings;
    std::unique_ptr<CPingDlg> page;
};

// The page with the ICMP test network and its names.
class PingPage : public PingPageFields {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        m_resolver = std::make_unique<ResolverFiles>(kPingHosts);
        ASSERT_TRUE(m_resolver->Ready());
        PingPageFields::SetUp();
    }
    void TearDown() override {
        PingPageFields::TearDown();
        m_resolver.reset();
    }

    void GoInClient(const QString& target) {
        page->AddressBox()->setEditText(target);
        const NetNamespaceScope scope(m_net->client);
        ASSERT_TRUE(scope.Entered());
        page->Go();
    }
    bool WaitIdle(std::chrono::milliseconds limit = 20s) {
        return WaitUntil([this] { return page->GetState() == CToolPage::State::Idle; }, limit);
    }
    std::vector<QStringList> Rows() const {
        std::vector<QStringList> rows;
        for (const auto& row : page->ResultList()->Rows()) {
            QStringList cells;
            for (std::size_t column = 0; column < 4; ++column) {
                cells << QString::fromStdString(row[column]);
            }
            rows.push_back(cells);
        }
        return rows;
    }
    QString Stat(CPingDlg::Statistic which) const { return page->StatisticBox(which)->text(); }
    QColor StatColour(CPingDlg::Statistic which) const {
        return page->StatisticBox(which)->palette().color(QPalette::WindowText);
    }
    std::string Report() const {
        std::string report;
        page->GetReport(report);
        return report;
    }
    // Milliseconds of a "Response Time" cell (" %3d ms").
    static int Ms(const QString& cell) { return cell.trimmed().section(QLatin1Char(' '), 0, 0).toInt(); }

    IcmpNetwork* m_net = nullptr;
    std::unique_ptr<ResolverFiles> m_resolver;
};

TEST_F(PingPage, RepliesFromTheFarHostWithTheirNameAndReport) {
    Fields(3, 2000, 1);
    page->NameLookupBox()->setChecked(true);
    GoInClient(QStringLiteral("http://%1/index.html").arg(kFarName));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3U);
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][0], QStringLiteral(" %1 ").arg(i + 1));
        EXPECT_EQ(rows[i][1], QStringLiteral("198.51.100.2"));
        EXPECT_EQ(rows[i][2], QString::fromLatin1(kFarName));
        EXPECT_TRUE(rows[i][3].endsWith(QStringLiteral(" ms")) && rows[i][3].size() >= 7)
            << rows[i][3].toStdString();
        sum += Ms(rows[i][3]);
    }
    EXPECT_EQ(Stat(CPingDlg::Avg), QString::asprintf("%3d ms", sum / 3));
    EXPECT_EQ(Stat(CPingDlg::Lost), QStringLiteral("0"));
    EXPECT_EQ(Stat(CPingDlg::Loss), QStringLiteral(" 0 %"));
    EXPECT_EQ(StatColour(CPingDlg::Lost), kGreen);
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QString::fromLatin1(kFarName)});
    EXPECT_TRUE(page->NumPingsBox()->isEnabled()) << "Endless is off";

    const std::string report = Report();
    EXPECT_EQ(report.rfind("Ping\r\nInternet Address: far.lp.test\r\nTimeout: 2000 \r\nDelay: 1 \r\n"
                           "Packet Size: 32 \r\nMax: ",
                           0),
              0U)
        << report;
    EXPECT_NE(report.find("\tLoss:  0 %\tLost: 0\r\n\r\n # \tIP Address\tInternet Name\tResponse Time\t\r\n"
                          " 1 \t198.51.100.2\tfar.lp.test\t" +
                          rows[0][3].toStdString() + "\t\r\n"),
              std::string::npos)
        << report;
    EXPECT_TRUE(report.ends_with(rows[2][3].toStdString() + "\t\r\n\r\n")) << "a line end after the list";
}

// A reply, then a lost request: the graph steps flat at the reply's time, and Max, Min and Avg all show that
// one reply's time (the average is taken over the replies, not over every request).
TEST_F(PingPage, ALostRequestStepsTheGraphFlatAndTheStatisticsAverageTheReplies) {
    auto responder = std::make_unique<DelayedEchoResponder>(m_net->slow, 60ms);
    ASSERT_TRUE(responder->Started());
    Fields(2, 300, 600);
    GoInClient(QString::fromLatin1(IcmpNetwork::kSlow));
    ASSERT_TRUE(WaitUntil([this] { return page->ResultList()->RowCount() == 1; }));
    responder.reset();  // the slow host's kernel stays silent from now on
    ASSERT_TRUE(WaitIdle());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2U);
    ASSERT_EQ(rows[0][1], QString::fromLatin1(IcmpNetwork::kSlow));
    EXPECT_EQ(rows[1][1], QStringLiteral("No Reply"));
    const int t = Ms(rows[0][3]);
    EXPECT_GE(t, 55) << "the responder waits 60 ms";
    for (auto which : {CPingDlg::Max, CPingDlg::Min, CPingDlg::Avg}) {
        EXPECT_EQ(Stat(which), QString::asprintf("%3d ms", t)) << which;
    }
    EXPECT_EQ(Stat(CPingDlg::Lost), QStringLiteral("1"));
    EXPECT_EQ(Stat(CPingDlg::Loss), QStringLiteral("50 %"));
    EXPECT_EQ(StatColour(CPingDlg::Lost), kRed);
    EXPECT_EQ(StatColour(CPingDlg::Loss), kRed);
    EXPECT_EQ(StatColour(CPingDlg::Max), QColor(255, 255, 0));

    const CResponseGraph* graph = page->Graph();
    const QRect area = graph->PlotArea();
    const int y = graph->ValueY(t);
    ASSERT_LT(y, area.bottom());
    ASSERT_EQ(graph->PlotLayer().size(), graph->contentsRect().size());
    const QRgb white = QColor(Qt::white).rgb();
    for (int x = area.right() - 5; x <= area.right() - 2; ++x) {
        for (int row = area.top() + 1; row <= area.bottom(); ++row) {
            EXPECT_EQ(graph->PlotLayer().pixel(x, row) == white, row == y)
                << "column " << x << " row " << row;
        }
    }
}

TEST_F(PingPage, EveryRequestLost) {
    Fields(2, 150, 1);
    GoInClient(QString::fromLatin1(IcmpNetwork::kSilent));
    ASSERT_TRUE(WaitIdle());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2U);
    for (const QStringList& row : rows) {
        EXPECT_EQ(row.mid(1), (QStringList{QStringLiteral("No Reply"), QString(), QString()}));
    }
    EXPECT_EQ(Stat(CPingDlg::Min), QStringLiteral("0 ms")) << "keeps its cleared text";
    EXPECT_EQ(Stat(CPingDlg::Max), QStringLiteral("  0 ms"));
    EXPECT_EQ(Stat(CPingDlg::Avg), QStringLiteral("  0 ms"));
    EXPECT_EQ(Stat(CPingDlg::Lost), QStringLiteral("2"));
    EXPECT_EQ(Stat(CPingDlg::Loss), QStringLiteral("100 %"));
    EXPECT_EQ(StatColour(CPingDlg::Loss), kRed);

    page->Clear();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Stat(CPingDlg::Min), QStringLiteral("0 ms"));
    EXPECT_EQ(Stat(CPingDlg::Max), QStringLiteral("0 ms"));
    EXPECT_EQ(Stat(CPingDlg::Lost), QStringLiteral("0"));
    EXPECT_EQ(Stat(CPingDlg::Loss), QStringLiteral("0 %"));
    EXPECT_EQ(StatColour(CPingDlg::Loss), kGreen);
}

TEST_F(PingPage, StopDuringALongTimeOutEndsAtOnceWithoutARow) {
    page->EndlessBox()->setChecked(true);
    page->TimeoutBox()->setValue(10000);
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    GoInClient(QString::fromLatin1(IcmpNetwork::kSilent));
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    EXPECT_FALSE(page->TimeoutBox()->isEnabled());
    EXPECT_FALSE(page->NumPingsBox()->isEnabled());
    // The request has left: the worker waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return EchoRequestsSent(m_net->client) > sent; }));
    const auto start = Clock::now();
    page->Stop();
    EXPECT_EQ(page->GetState(), CToolPage::State::Stopping);
    ASSERT_TRUE(WaitIdle(5s));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << "[ measured ] ping_page_stop_to_idle_ms: " << elapsed.count() << "\n";
    EXPECT_LT(elapsed, kStopLatencyBound);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    EXPECT_TRUE(page->TimeoutBox()->isEnabled());
    EXPECT_FALSE(page->NumPingsBox()->isEnabled()) << "Endless is on";
}

TEST_F(PingPage, FieldChecksStartNothing) {
    const struct {
        const char* address;
        int packetSize;
        QStringList balloons;
    } cases[] = {
        {"", 32, {QStringLiteral("A target computer is required")}},
        {"   ", 32, {}},
        {IcmpNetwork::kFar, 0, {QStringLiteral("Enter a number from 1 to 4096")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.address + "'");
        page->PacketSizeBox()->setValue(c.packetSize);
        GoInClient(QString::fromLatin1(c.address));
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(BalloonTitles(), c.balloons);
        EXPECT_TRUE(page->AddressBox()->Entries().isEmpty());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("CBalloonTip")) {
                widget->close();
            }
        }
    }
}

TEST_F(PingPage, RunErrorsInAMessageBox) {
    Fields(1, 500, 1);
    GoInClient(QString::fromLatin1(kNowhereName));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(TakeRunErrors(),
              QStringList{QStringLiteral("Linkprober - Ping | Unable to resolve Internet Address: "
                                         "nowhere.lp.test")});
    EXPECT_TRUE(Rows().empty());

    // An ordinary user where neither socket kind is allowed.
    ASSERT_TRUE(m_net->client.SetSysctl("net.ipv4.ping_group_range", "1 0"));
    page->AddressBox()->setEditText(QString::fromLatin1(IcmpNetwork::kFar));
    {
        const NetNamespaceScope scope(m_net->client);  // entering it needs root's privilege
        const ThreadUser nobody(65534, 65534);
        ASSERT_TRUE(nobody.Ok());
        page->Go();
    }
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_net->client.SetSysctl("net.ipv4.ping_group_range", "0 2147483647"));
    // The box shows the text without its last line end.
    const QString notPermitted = QString::fromStdString(IcmpNotPermittedText()).chopped(1);
    EXPECT_EQ(TakeRunErrors(), QStringList{QStringLiteral("Linkprober - Ping | ") + notPermitted});
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PingPage, OnlyOneRunInTheProcess) {
    PageSettings otherSettings;
    CPingDlg other(otherSettings.Get());
    other.show();
    page->EndlessBox()->setChecked(true);
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    GoInClient(QString::fromLatin1(IcmpNetwork::kSilent));
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    // Its first request has left, so its worker holds the process's Ping run.
    ASSERT_TRUE(WaitUntil([&] { return EchoRequestsSent(m_net->client) > sent; }));
    other.AddressBox()->setEditText(QString::fromLatin1(IcmpNetwork::kFar));
    {
        const NetNamespaceScope scope(m_net->client);
        other.Go();
    }
    EXPECT_TRUE(WaitUntil([&] { return other.GetState() == CToolPage::State::Idle; }, 2s));
    EXPECT_EQ(other.ResultList()->RowCount(), 0);
    EXPECT_TRUE(TakeRunErrors().isEmpty()) << "the second run ends without a word";
    EXPECT_EQ(page->GetState(), CToolPage::State::Running);
    page->Stop();
    EXPECT_TRUE(WaitIdle(5s));
}

// The address column shows any address whole, and a list that grows follows its new rows unless the
// user has scrolled away from the bottom.
TEST_F(PingPageFields, TheListShowsWholeAddressesAndFollowsNewRows) {
    CResultList* list = page->ResultList();
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("255.255.255.255")));

    page->resize(700, 400);
    page->show();
    const auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            list->AppendRows({{" 1 ", "198.51.100.130", "", "  1 ms"}});
            QApplication::processEvents();
        }
    };
    QScrollBar* bar = list->verticalScrollBar();
    addRows(60);
    ASSERT_GT(bar->maximum(), 0) << "the rows do not fill the list";
    EXPECT_EQ(bar->value(), bar->maximum()) << "the list did not follow its new rows";
    bar->setValue(0);
    addRows(5);
    EXPECT_EQ(bar->value(), 0) << "the list moved away from where the user scrolled";
    bar->setValue(bar->maximum());
    addRows(5);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(PingPageFields, TimeoutSetsTheGraphsRange) {
    page->TimeoutBox()->setValue(250);
    EXPECT_EQ(page->Graph()->UpperLabel(), QStringLiteral("250"));
    EXPECT_EQ(page->Graph()->LowerLabel(), QStringLiteral("0"));
    page->PacketSizeBox()->setValue(0);  // the fields are not valid: the range stays
    page->TimeoutBox()->setValue(400);
    EXPECT_EQ(page->Graph()->UpperLabel(), QStringLiteral("250"));
}

TEST_F(PingPageFields, SettingsRoundTrip) {
    EXPECT_EQ(page->TimeoutBox()->value(), 1000);
    EXPECT_EQ(page->DelayBox()->value(), 1000);
    EXPECT_EQ(page->PacketSizeBox()->value(), 32);
    EXPECT_EQ(page->NumPingsBox()->value(), 25);
    EXPECT_TRUE(page->EndlessBox()->isChecked());
    EXPECT_FALSE(page->NumPingsBox()->isEnabled());
    EXPECT_FALSE(page->NameLookupBox()->isChecked());
    EXPECT_EQ(page->Graph()->UpperLabel(), QStringLiteral("1000"));

    Fields(7, 3000, 20);
    page->PacketSizeBox()->setValue(4096);
    page->NameLookupBox()->setChecked(true);
    page->AddressBox()->setEditText(QStringLiteral("typed.lp.test"));
    page->SaveSettings();
    CPingDlg again(settings.Get());
    EXPECT_EQ(again.TimeoutBox()->value(), 3000);
    EXPECT_EQ(again.DelayBox()->value(), 20);
    EXPECT_EQ(again.PacketSizeBox()->value(), 4096);
    EXPECT_EQ(again.NumPingsBox()->value(), 7);
    EXPECT_FALSE(again.EndlessBox()->isChecked());
    EXPECT_TRUE(again.NumPingsBox()->isEnabled());
    EXPECT_TRUE(again.NameLookupBox()->isChecked());
    EXPECT_EQ(again.AddressBox()->currentText(), QStringLiteral("typed.lp.test"));
    EXPECT_EQ(again.Graph()->UpperLabel(), QStringLiteral("3000"));

    settings.Get().settings.WriteNumber(QStringLiteral("Ping"), QStringLiteral("Timeout"), 0);
    CPingDlg zero(settings.Get());
    EXPECT_EQ(zero.TimeoutBox()->value(), 1) << "a stored 0 becomes 1";
}

TEST(PingCatalogue, PingIsTheFirstTool) {
    EXPECT_EQ(DefaultTool(), kPingCommand);
}

}  // namespace
}  // namespace lp::test
