// The Ping Scan page over the hosts of the integration tests' namespaces: its worker runs in the client
// namespace because the test thread that presses Go is there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <chrono>
#include <regex>
#include <thread>

#include "GuiEnvironment.h"
#include "HopNetwork.h"
#include "RawSocketsDenied.h"
#include "controls/BalloonTip.h"
#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "tools/pingscan/page/PingScanDlg.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

class PingScanPage : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Hops();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->AllowDatagramSockets(true));
        page = std::make_unique<CPingScanDlg>(settings.Get());
        page->resize(760, 420);
        page->show();
        page->TimeoutBox()->setValue(300);
        page->DelayBox()->setValue(0);
    }
    void TearDown() override {
        TakeRunErrors();
        page.reset();
    }

    void GoTo(const QString& start, const QString& end) {
        page->StartBox()->setEditText(start);
        page->EndBox()->setEditText(end);
        const NetNamespaceScope scope(m_net->client);
        ASSERT_TRUE(scope.Entered());
        page->Go();
    }
    bool WaitIdle(std::chrono::milliseconds limit = 10s) {
        return WaitUntil([this] { return page->GetState() == CToolPage::State::Idle; }, limit);
    }
    std::vector<std::vector<std::string>> Rows() const { return page->List()->Rows(); }
    QStringList FigureTexts() const {
        QStringList texts;
        for (const CValueLabel* figure : page->Figures()) {
            texts << figure->text();
        }
        return texts;
    }
    QList<QColor> FigureColours() const {
        QList<QColor> colours;
        for (const CValueLabel* figure : page->Figures()) {
            colours << figure->palette().color(QPalette::WindowText);
        }
        return colours;
    }
    std::string Report() const {
        std::string report;
        page->GetReport(report);
        return report;
    }

    HopNetwork* m_net = nullptr;
    PageSettings settings;
    std::unique_ptr<CPingScanDlg> page;
};

TEST_F(PingScanPage, AddressChecksWarnAtTheirBox) {
    const struct {
        QString start;
        QString end;
        QString warning;
        bool atStart;
    } cases[] = {
        {QString(), QString(), QStringLiteral("A target computer is required"), true},
        {QString(), QStringLiteral("203.0.113.2"), QStringLiteral("A target computer is required"), true},
        {QStringLiteral("   "), QString(), QStringLiteral("Internet Address is Invalid."), true},
        {QStringLiteral("203.0.113.1"), QStringLiteral("  "), QStringLiteral("Internet Address is Invalid."),
         false},
        {QStringLiteral("0.0.0.0"), QStringLiteral("255.255.255.255"),
         QStringLiteral("Range too large: at most 65536 addresses"), false},
        {QStringLiteral("203.0.113.0"), QStringLiteral("203.1.113.0"),
         QStringLiteral("Range too large: at most 65536 addresses"), false},
        {QStringLiteral("2001:db8:40::1"), QStringLiteral("2001:db8:41::1"),
         QStringLiteral("An IPv6 range may differ only in the last 16 bits of its addresses"), false},
        {QStringLiteral("203.0.113.1"), QStringLiteral("2001:db8:40::1"),
         QStringLiteral("The start and end addresses must both be IPv4 or both IPv6"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " / " + c.end.toStdString());
        GoTo(c.start, c.end);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(BalloonTitles().value(0), c.warning);
        EXPECT_EQ(page->focusWidget(), c.atStart ? page->StartBox() : page->EndBox());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* balloon = qobject_cast<CBalloonTip*>(widget)) {
                balloon->close();
            }
        }
    }
}

TEST_F(PingScanPage, RowsStatisticsColoursAndReport) {
    GoTo(QString::fromLatin1(HopNetwork::kRouter4Far), QString::fromLatin1(HopNetwork::kSilent));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0][4], HopNetwork::kRouter4Far);
    EXPECT_EQ(rows[1][4], HopNetwork::kDestination);
    EXPECT_EQ(rows[2], (std::vector<std::string>{" 3 ", HopNetwork::kSilent, "", "No Reply", ""}));
    const QStringList figures = FigureTexts();
    EXPECT_EQ(figures.mid(3), (QStringList{QStringLiteral("33 %"), QStringLiteral("1")}));
    EXPECT_EQ(FigureColours(), (QList<QColor>{kYellow, kYellow, kYellow, kRed, kRed}));
    const std::regex report(
        "Ping Scan\r\nStart Address: 203\\.0\\.113\\.1\r\nEnd Address: 203\\.0\\.113\\.3\r\n"
        "Timeout: 300 \r\nDelay: 0 \r\nPacket Size: 32 \r\n"
        "Max: +[0-9]+ ms\tMin: +[0-9]+ ms\tAvg: +[0-9]+ ms\tLoss: 33 %\tLost: 1\r\n\r\n"
        " # \tIP Address\tInternet Name\tResponse Time\tResponding Address\t\r\n"
        " 1 \t203\\.0\\.113\\.1\t\t +[0-9]+ ms\t203\\.0\\.113\\.1\t\r\n"
        " 2 \t203\\.0\\.113\\.2\t\t +[0-9]+ ms\t203\\.0\\.113\\.2\t\r\n"
        " 3 \t203\\.0\\.113\\.3\t\tNo Reply\t\t\r\n"
        "\r\n");
    EXPECT_TRUE(std::regex_match(Report(), report)) << Report();
    EXPECT_EQ(page->Progress()->format(), QStringLiteral("3/3"));
    EXPECT_EQ(page->Progress()->value(), page->Progress()->maximum());

    page->Clear();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(page->Progress()->format().isEmpty());
    EXPECT_EQ(FigureTexts(), (QStringList{"0 ms", "0 ms", "0 ms", "0 %", "0"}));
    EXPECT_EQ(FigureColours(), (QList<QColor>{kYellow, kYellow, kYellow, kGreen, kGreen}));
}

TEST_F(PingScanPage, AnIpv6RangeListsItsRowsInColumnsThatHoldThem) {
    GoTo(QString::fromLatin1(HopNetwork::kSilent6), QStringLiteral("2001:db8:40::1"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(TakeRunErrors().isEmpty());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0][4], "2001:db8:40::1");
    EXPECT_EQ(rows[1][1], HopNetwork::kDestination6);
    EXPECT_EQ(rows[1][4], HopNetwork::kDestination6);
    EXPECT_EQ(rows[2], (std::vector<std::string>{" 3 ", HopNetwork::kSilent6, "", "No Reply", ""}));
    EXPECT_EQ(FigureTexts().mid(3), (QStringList{QStringLiteral("33 %"), QStringLiteral("1")}));
    EXPECT_EQ(page->Progress()->format(), QStringLiteral("3/3"));
    const int widest =
        page->List()->fontMetrics().horizontalAdvance(QString::fromLatin1(HopNetwork::kDestination6));
    EXPECT_GT(page->List()->columnWidth(1), widest);
    EXPECT_GT(page->List()->columnWidth(4), widest);
}

TEST_F(PingScanPage, AnEmptyEndAddressScansTheStartAlone) {
    GoTo(QString::fromLatin1(HopNetwork::kDestination), QString());
    ASSERT_TRUE(WaitIdle());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0][1], HopNetwork::kDestination);
    EXPECT_EQ(page->EndBox()->currentText(), QString::fromLatin1(HopNetwork::kDestination));
    EXPECT_EQ(FigureTexts().mid(3), (QStringList{QStringLiteral(" 0 %"), QStringLiteral("0")}));
    EXPECT_EQ(FigureColours().mid(3), (QList<QColor>{kGreen, kGreen}));
}

TEST_F(PingScanPage, StopDuringALongWaitEndsAtOnceWithoutARowForIt) {
    page->TimeoutBox()->setValue(10000);
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    GoTo(QString::fromLatin1(HopNetwork::kDestination), QString::fromLatin1(HopNetwork::kSilent));
    ASSERT_TRUE(WaitUntil([this] { return Rows().size() == 1; }));
    // The request to the silent address has left: the worker waits for its answer.
    ASSERT_TRUE(WaitUntil([&] { return EchoRequestsSent(m_net->client) >= sent + 2; }));
    const auto start = Clock::now();
    page->Stop();
    ASSERT_TRUE(WaitIdle(5s));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << "[ measured ] Ping Scan page Stop to idle: " << elapsed.count() << " ms\n";
    EXPECT_LT(elapsed, kStopLatencyBound);
    EXPECT_EQ(Rows().size(), 1U);
    EXPECT_TRUE(TakeRunErrors().isEmpty());
}

TEST_F(PingScanPage, ICMPNotPermittedIsShownAndTheRunEnds) {
    ASSERT_TRUE(m_net->AllowDatagramSockets(false));
    {
        const RawSocketsDenied denied;
        ASSERT_TRUE(denied.Ok());
        GoTo(QString::fromLatin1(HopNetwork::kDestination), QString());
    }
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(m_net->AllowDatagramSockets(true));
    const QStringList errors = TakeRunErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Linkprober - Ping Scan | ICMP is not permitted for this user")))
        << errors[0].toStdString();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PingScanPage, SettingsAreReadIntoTheirRangesAndSaved) {
    const QString section = QStringLiteral("PingScan");
    SettingsStore& store = settings.Get().settings;
    store.WriteNumber(section, QStringLiteral("Timeout"), 40000);
    store.WriteNumber(section, QStringLiteral("Delay"), 0);
    store.WriteNumber(section, QStringLiteral("PacketSize"), 1000);
    CPingScanDlg loaded(settings.Get());
    EXPECT_EQ(loaded.TimeoutBox()->value(), 32000);
    EXPECT_EQ(loaded.DelayBox()->value(), 0);
    EXPECT_EQ(loaded.PacketSizeBox()->value(), 1000);
    EXPECT_FALSE(loaded.NameLookupBox()->isChecked());

    // The Timeout spin reaches the default of 1000 ms and past it.
    PageSettings fresh;
    CPingScanDlg defaults(fresh.Get());
    EXPECT_EQ(defaults.TimeoutBox()->value(), 1000);
    EXPECT_EQ(defaults.TimeoutBox()->minimum(), 1);
    EXPECT_EQ(defaults.TimeoutBox()->maximum(), 32000);
    EXPECT_EQ(defaults.DelayBox()->value(), 1000);
    EXPECT_EQ(defaults.PacketSizeBox()->value(), 32);
    defaults.NameLookupBox()->setChecked(true);
    defaults.StartBox()->setEditText(QStringLiteral("203.0.113.1"));
    defaults.EndBox()->setEditText(QStringLiteral("203.0.113.9"));
    defaults.SaveSettings();
    std::int32_t lookup = 0;
    EXPECT_TRUE(fresh.Get().settings.ReadNumber(section, QStringLiteral("NSLookup"), lookup));
    EXPECT_EQ(lookup, 1);
    QString start;
    QString end;
    EXPECT_TRUE(fresh.Get().profile.ReadString(section, QStringLiteral("B0"), start));
    EXPECT_TRUE(fresh.Get().profile.ReadString(section, QStringLiteral("E0"), end));
    EXPECT_EQ(start, QStringLiteral("203.0.113.1"));
    EXPECT_EQ(end, QStringLiteral("203.0.113.9"));
}

}  // namespace
}  // namespace lp::test
