// The Trace Route page over the four-router path of the integration tests: its worker runs in the client
// namespace because the test thread that presses Go is there (threads are born in their creator's
// network namespace).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSpinBox>
#include <chrono>
#include <regex>
#include <thread>

#include "GuiEnvironment.h"
#include "HopNetwork.h"
#include "RawSocketsDenied.h"
#include "controls/FlatButton.h"
#include "controls/ResultList.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "tools/traceroute/page/TraceRouteDlg.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TraceRoutePage : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Hops();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->AllowDatagramSockets(true));
        page = std::make_unique<CTraceRouteDlg>(settings.Get());
        page->resize(700, 400);
        page->show();
        page->TimeoutBox()->setValue(300);
    }
    void TearDown() override {
        TakeRunErrors();
        page.reset();
    }

    void GoTo(const QString& target) {
        page->AddressBox()->setEditText(target);
        const NetNamespaceScope scope(m_net->client);
        ASSERT_TRUE(scope.Entered());
        page->Go();
    }
    bool WaitIdle(std::chrono::milliseconds limit = 10s) {
        return WaitUntil([this] { return page->GetState() == CToolPage::State::Idle; }, limit);
    }
    std::vector<std::vector<std::string>> Rows() const { return page->List()->Rows(); }
    std::string Report() const {
        std::string report;
        page->GetReport(report);
        return report;
    }

    HopNetwork* m_net = nullptr;
    PageSettings settings;
    std::unique_ptr<CTraceRouteDlg> page;
};

TEST_F(TraceRoutePage, AnEmptyAddressWarnsAndBlanksEndGoSilently) {
    GoTo(QString());
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(BalloonTitles(), QStringList{QStringLiteral("A target computer is required")});
    GoTo(QStringLiteral("   "));
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_TRUE(page->AddressBox()->Entries().isEmpty());
}

TEST_F(TraceRoutePage, RowsForEachHopAndTheReport) {
    page->List()->AppendRows({{"old", "row", "", ""}});
    GoTo(QStringLiteral("  %1  ").arg(HopNetwork::kDestination));
    EXPECT_TRUE(Rows().empty()) << "Go deletes the rows of the last run";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[0][1], HopNetwork::kRouter1);
    EXPECT_EQ(rows[2], (std::vector<std::string>{" 3 ", "", "No Reply", ""}));
    EXPECT_EQ(rows[4][1], HopNetwork::kDestination);
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QString::fromLatin1(HopNetwork::kDestination)});
    const std::regex report(
        "Trace Route\r\nInternet Address: 203\\.0\\.113\\.2\r\n"
        "Timeout: 300 \r\nDelay: 1000 \r\nPacket Size: 32 \r\nMaximum Hops: 30 \r\n\r\n"
        " # \tIP Address\tInternet Name\tResponse Time\t\r\n"
        " 1 \t192\\.0\\.2\\.1\t\t +[0-9]+ ms\t\r\n"
        " 2 \t198\\.51\\.100\\.2\t\t +[0-9]+ ms\t\r\n"
        " 3 \t\tNo Reply\t\t\r\n"
        " 4 \t198\\.51\\.100\\.130\t\t +[0-9]+ ms\t\r\n"
        " 5 \t203\\.0\\.113\\.2\t\t +[0-9]+ ms\t\r\n"
        "\r\n");
    EXPECT_TRUE(std::regex_match(Report(), report)) << Report();

    page->Clear();
    EXPECT_TRUE(Rows().empty());
}

// A trace that ends on an unreachable answer says why: on the status line, and on one line after the list
// in the report. The next Go starts with an empty status line and no such line.
TEST_F(TraceRoutePage, ATraceEndedByAnUnreachableAnswerSaysWhy) {
    GoTo(QString::fromLatin1(HopNetwork::kUnreachable));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    const std::string note = std::string(HopNetwork::kRouter2) + " reports that " + HopNetwork::kUnreachable +
                             " cannot be reached";
    EXPECT_EQ(page->StatusText().toStdString(), note);
    const std::string report = Report();
    EXPECT_TRUE(report.ends_with("ms\t\r\n\r\n" + note + "\r\n")) << report;

    page->MaxHopsBox()->setValue(1);
    GoTo(QString::fromLatin1(HopNetwork::kDestination));
    EXPECT_EQ(page->StatusText(), QString());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Report().find("reports that"), std::string::npos);
}

TEST_F(TraceRoutePage, MaximumHopsOneGivesExactlyOneRow) {
    page->MaxHopsBox()->setValue(1);
    GoTo(QString::fromLatin1(HopNetwork::kDestination));
    ASSERT_TRUE(WaitIdle());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0][1], HopNetwork::kRouter1);
}

TEST_F(TraceRoutePage, StopDuringASilentHopWritesItsRowAndEndsAtOnce) {
    page->TimeoutBox()->setValue(10000);
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    GoTo(QString::fromLatin1(HopNetwork::kDestination));
    ASSERT_TRUE(WaitUntil([this] { return Rows().size() == 2; }));
    // One request per hop: the third has left, and hop 3 waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return EchoRequestsSent(m_net->client) >= sent + 3; }));
    const auto start = Clock::now();
    page->Stop();
    EXPECT_EQ(page->GetState(), CToolPage::State::Stopping);
    ASSERT_TRUE(WaitIdle(5s));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << "[ measured ] Trace Route page Stop to idle: " << elapsed.count() << " ms\n";
    EXPECT_LT(elapsed, kStopLatencyBound);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[2][2], "No Reply");
    EXPECT_TRUE(TakeRunErrors().isEmpty());
}

TEST_F(TraceRoutePage, ASecondTraceInTheProcessEndsAtOnce) {
    page->TimeoutBox()->setValue(10000);
    GoTo(QString::fromLatin1(HopNetwork::kDestination));
    ASSERT_TRUE(WaitUntil([this] { return Rows().size() == 2; }));

    PageSettings otherSettings;
    CTraceRouteDlg other(otherSettings.Get());
    other.AddressBox()->setEditText(QString::fromLatin1(HopNetwork::kDestination));
    {
        const NetNamespaceScope scope(m_net->client);
        other.Go();
    }
    EXPECT_TRUE(WaitUntil([&] { return other.GetState() == CToolPage::State::Idle; }, 2s));
    EXPECT_TRUE(other.List()->Rows().empty());
    EXPECT_EQ(page->GetState(), CToolPage::State::Running);
    page->Stop();
    EXPECT_TRUE(WaitIdle(5s));
}

TEST_F(TraceRoutePage, ICMPNotPermittedIsShownAndTheRunEnds) {
    ASSERT_TRUE(m_net->AllowDatagramSockets(false));
    {
        const RawSocketsDenied denied;
        ASSERT_TRUE(denied.Ok());
        GoTo(QString::fromLatin1(HopNetwork::kDestination));
    }
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_net->AllowDatagramSockets(true));
    const QStringList errors = TakeRunErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("Linkprober - Trace Route | ICMP is not permitted for this user")))
        << errors[0].toStdString();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TraceRoutePage, SettingsAreReadIntoTheirRangesAndSaved) {
    SettingsStore& store = settings.Get().settings;
    const QString section = QStringLiteral("TraceRoute");
    store.WriteNumber(section, QStringLiteral("Timeout"), 0);
    store.WriteNumber(section, QStringLiteral("Delay"), 250);
    store.WriteNumber(section, QStringLiteral("PacketSize"), 5000);
    store.WriteNumber(section, QStringLiteral("MaxHops"), 300);
    store.WriteNumber(section, QStringLiteral("NSLookup"), 1);
    CTraceRouteDlg loaded(settings.Get());
    EXPECT_EQ(loaded.TimeoutBox()->value(), 1);
    EXPECT_EQ(loaded.DelayBox()->value(), 250);
    EXPECT_EQ(loaded.PacketSizeBox()->value(), 4096);
    EXPECT_EQ(loaded.MaxHopsBox()->value(), 255);
    EXPECT_TRUE(loaded.NameLookupBox()->isChecked());

    PageSettings fresh;
    CTraceRouteDlg defaults(fresh.Get());
    EXPECT_EQ(defaults.TimeoutBox()->value(), 1000);
    EXPECT_EQ(defaults.DelayBox()->value(), 1000);
    EXPECT_EQ(defaults.PacketSizeBox()->value(), 32);
    EXPECT_EQ(defaults.MaxHopsBox()->value(), 30);
    EXPECT_FALSE(defaults.NameLookupBox()->isChecked());
    defaults.MaxHopsBox()->setValue(12);
    defaults.AddressBox()->setEditText(QStringLiteral("far.example"));
    defaults.SaveSettings();
    std::int32_t maxHops = 0;
    EXPECT_TRUE(fresh.Get().settings.ReadNumber(section, QStringLiteral("MaxHops"), maxHops));
    EXPECT_EQ(maxHops, 12);
    QString entry;
    EXPECT_TRUE(fresh.Get().profile.ReadString(section, QStringLiteral("S0"), entry));
    EXPECT_EQ(entry, QStringLiteral("far.example"));
}

// "Prefer IPv6" starts off and is kept in the page's own section.
TEST_F(TraceRoutePage, PreferIpv6IsOffUntilTickedAndThenKept) {
    const QString section = QStringLiteral("TraceRoute");
    PageSettings fresh;
    CTraceRouteDlg first(fresh.Get());
    EXPECT_FALSE(first.PreferV6Box()->isChecked());
    first.PreferV6Box()->setChecked(true);
    first.SaveSettings();
    std::int32_t stored = 0;
    EXPECT_TRUE(fresh.Get().settings.ReadNumber(section, QStringLiteral("PreferIPv6"), stored));
    EXPECT_EQ(stored, 1);
    CTraceRouteDlg second(fresh.Get());
    EXPECT_TRUE(second.PreferV6Box()->isChecked());
}

}  // namespace
}  // namespace lp::test
