// The Time page against chronyd, xinetd's time service and scripted SNTP servers: the three protocols,
// the fields and their colours, the difference in both forms, Set Time with a clock of the test's own
// (the real clock is never set), Stop, the time-out's message and the report text.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/ChronydServer.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/time/page/TimeDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::time::Protocol;
using lp::time::TimePoint;

constexpr const char* kRealAddress = "127.0.5.1";      // chronyd on 123, xinetd time on 37
constexpr const char* kScriptedAddress = "127.0.5.2";  // UdpResponder
constexpr const char* kNobodyAddress = "127.0.5.3";    // nothing listens there
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// An SNTP answer of stratum 2 whose transmit timestamp is `at` (seconds since 1970) and half a second.
std::string SntpAnswer(std::int64_t at) {
    std::string reply(48, '\0');
    reply[0] = '\x24';
    reply[1] = 2;
    reply.replace(40, 8, BigEndian(static_cast<std::uint32_t>(at + 2208988800LL)) + BigEndian(0x80000000U));
    return reply;
}

// This computer's clock as the page sees it: the real time plus an offset, or a time frozen by the test.
// Setting it moves only this clock; a refusal can be staged.
class FakeClock final {
public:
    lp::time::ClockAccess Access() {
        return {[this] { return Now(); }, [this](TimePoint when) { return Set(when); }};
    }
    void Freeze(TimePoint at) {
        std::lock_guard lock(m_mutex);
        m_frozen = at;
    }
    void Refuse(int error) {
        std::lock_guard lock(m_mutex);
        m_refusal = error;
    }
    std::vector<TimePoint> Sets() {
        std::lock_guard lock(m_mutex);
        return m_sets;
    }

private:
    TimePoint Now() {
        std::lock_guard lock(m_mutex);
        return m_frozen.value_or(std::chrono::system_clock::now());
    }
    int Set(TimePoint when) {
        std::lock_guard lock(m_mutex);
        m_sets.push_back(when);
        if (m_refusal == 0) {
            m_frozen = when;
        }
        return m_refusal;
    }

    std::mutex m_mutex;
    std::optional<TimePoint> m_frozen;
    int m_refusal = 0;
    std::vector<TimePoint> m_sets;
};

QColor TextColour(const CValueLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

class TimePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("TZ", "UTC0", 1);
        if (!lp::test::IsRoot() || !lp::test::IsExecutable(lp::test::XinetdServer::kProgram) ||
            !lp::test::IsExecutable(lp::test::ChronydServer::kProgram)) {
            return;
        }
        s_xinetd = new lp::test::XinetdServer(kRealAddress);
        s_xinetdStarted =
            s_xinetd->Start({lp::test::XinetdService::Internal("time", lp::test::Transport::Tcp, 37),
                             lp::test::XinetdService::Internal("time", lp::test::Transport::Udp, 37)});
        s_chronyd = new lp::test::ChronydServer(kRealAddress);
        s_chronydStarted = s_chronyd->Start();
    }
    static void TearDownTestSuite() {
        delete s_xinetd;
        delete s_chronyd;
        s_xinetd = nullptr;
        s_chronyd = nullptr;
    }
    void SetUp() override {
        page = std::make_unique<CTimeDlg>(settings.Get());
        page->SetClock(clock.Access());  // no test ever sets the real clock
        page->resize(700, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Ask(const QString& server, Protocol protocol) {
        page->ProtocolButton(protocol)->click();
        page->ServerBox()->setEditText(server);
        page->Go();
    }
    QString ServerTime() const { return page->ServerTimeField()->text(); }
    QString Difference() const { return page->DifferenceField()->text(); }

    static inline lp::test::XinetdServer* s_xinetd = nullptr;
    static inline lp::test::ChronydServer* s_chronyd = nullptr;
    static inline testing::AssertionResult s_xinetdStarted = testing::AssertionFailure() << "not started";
    static inline testing::AssertionResult s_chronydStarted = testing::AssertionFailure() << "not started";

    FakeClock clock;
    lp::test::PageSettings settings;
    std::unique_ptr<CTimeDlg> page;
};

TEST_F(TimePage, FirstStartChoosesSntpOffersPublicServersAndTicksTheSystemField) {
    EXPECT_TRUE(page->ProtocolButton(Protocol::Sntp)->isChecked());
    EXPECT_EQ(page->ServerBox()->currentText(), QStringLiteral("time.nist.gov"));
    EXPECT_GT(page->ServerBox()->count(), 20);
    EXPECT_EQ(page->SetTimeButton()->toolTip(),
              QStringLiteral("Sycronize the system time to the Time server"));
    EXPECT_EQ(TextColour(page->SystemField()), kYellow);

    clock.Freeze(TimePoint(std::chrono::seconds(1704067200)));
    ASSERT_TRUE(lp::test::WaitUntil(
        [&] { return page->SystemField()->text() == QStringLiteral("01/01/2024 00:00:00"); }, 3s));
    clock.Freeze(TimePoint(std::chrono::seconds(1704067200 + 3661)));
    EXPECT_TRUE(lp::test::WaitUntil(
        [&] { return page->SystemField()->text() == QStringLiteral("01/01/2024 01:01:01"); }, 3s));
}

TEST_F(TimePage, EmptyServerWarnsAndStartsNothing) {
    Ask(QStringLiteral("  "), Protocol::Sntp);
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("A target computer is required")});
}

TEST_F(TimePage, EachProtocolShowsTheRealServersTimeWithNoDifference) {
    LP_SKIP_UNLESS_ROOT();
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    LP_SKIP_UNLESS_INSTALLED(lp::test::ChronydServer::kProgram);
    ASSERT_TRUE(s_xinetdStarted);
    ASSERT_TRUE(s_chronydStarted);
    for (const Protocol protocol : {Protocol::Sntp, Protocol::UdpTime, Protocol::TcpTime}) {
        SCOPED_TRACE(static_cast<int>(protocol));
        Ask(QString::fromLatin1(kRealAddress), protocol);
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
        EXPECT_EQ(TextColour(page->ServerTimeField()), kGreen);
        // The same clock on both sides; RFC 868 drops the fraction, so the second may just have ticked over.
        EXPECT_TRUE(Difference() == QStringLiteral("00:00:00") || Difference() == QStringLiteral("00:00:01"))
            << Difference().toStdString();
        const std::string report = lp::test::ReportOf(*page);
        EXPECT_EQ(report,
                  "Time\r\nTime Server:127.0.5.1\r\nSystem:" + page->SystemField()->text().toStdString() +
                      "\r\nTime Server:" + ServerTime().toStdString() +
                      "\r\nDifference:" + Difference().toStdString() + "\r\n");
        lp::test::ExpectIdleButtons(*page);
    }
}

TEST_F(TimePage, AServerADayAndSecondsAheadShowsTheDaysFormInRed) {
    LP_SKIP_UNLESS_ROOT();  // port 123
    clock.Freeze(TimePoint(std::chrono::seconds(1704067200)));
    lp::test::UdpResponder server(kScriptedAddress, 123, {{SntpAnswer(1704067200 + 86400 + 5)}});
    ASSERT_TRUE(server.Start());
    Ask(QString::fromLatin1(kScriptedAddress), Protocol::Sntp);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(ServerTime(), QStringLiteral("01/02/2024 00:00:05"));
    EXPECT_EQ(page->SystemField()->text(), QStringLiteral("01/01/2024 00:00:00"));
    EXPECT_EQ(Difference(), QStringLiteral("-1 days 00:00:05"));
    EXPECT_EQ(TextColour(page->DifferenceField()), kRed);
    EXPECT_TRUE(clock.Sets().empty()) << "Go never sets the clock";
}

TEST_F(TimePage, SetTimeSetsTheClockToTheServersTimeAndTheDifferenceIsZero) {
    LP_SKIP_UNLESS_ROOT();
    clock.Freeze(TimePoint(std::chrono::seconds(1704067200)));
    const std::int64_t serverAt = 1704067200 + 3 * 86400 + 7;
    lp::test::UdpResponder server(kScriptedAddress, 123, {{SntpAnswer(serverAt)}});
    ASSERT_TRUE(server.Start());
    page->ServerBox()->setEditText(QString::fromLatin1(kScriptedAddress));
    page->SetTime();
    EXPECT_FALSE(page->SetTimeButton()->isEnabled()) << "no second run while one goes on";
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ASSERT_EQ(clock.Sets().size(), 1u);
    EXPECT_EQ(clock.Sets()[0], TimePoint(std::chrono::seconds(serverAt) + 500ms));
    EXPECT_EQ(Difference(), QStringLiteral("00:00:00"));
    EXPECT_EQ(TextColour(page->DifferenceField()), kGreen);
    EXPECT_EQ(page->SystemField()->text(), ServerTime());
    EXPECT_TRUE(page->SetTimeButton()->isEnabled());

    // The next Go only reads the clock.
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(clock.Sets().size(), 1u);
}

TEST_F(TimePage, SetTimeRefusedSaysSoAndShowsTheClockAsItIs) {
    LP_SKIP_UNLESS_ROOT();
    clock.Freeze(TimePoint(std::chrono::seconds(1704067200)));
    clock.Refuse(EPERM);
    lp::test::UdpResponder server(kScriptedAddress, 123, {{SntpAnswer(1704067200 + 65)}});
    ASSERT_TRUE(server.Start());
    page->ServerBox()->setEditText(QString::fromLatin1(kScriptedAddress));
    page->SetTime();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(clock.Sets().size(), 1u);
    EXPECT_EQ(lp::test::TakeRunErrors(),
              QStringList{QStringLiteral(
                  "Linkprober - Time | Unable to set the system time: Operation not permitted")});
    EXPECT_EQ(ServerTime(), QStringLiteral("01/01/2024 00:01:05"));
    EXPECT_EQ(Difference(), QStringLiteral("-00:01:05"));
    EXPECT_EQ(TextColour(page->DifferenceField()), kRed);
}

TEST_F(TimePage, StopDuringTheWaitEndsAtOnceAndARefusalFailsAtOnce) {
    LP_SKIP_UNLESS_ROOT();
    lp::test::UdpResponder silent(kScriptedAddress, 123);
    ASSERT_TRUE(silent.Start());
    page->DifferenceField()->setText(QStringLiteral("stale"));
    Ask(QString::fromLatin1(kScriptedAddress), Protocol::Sntp);
    EXPECT_EQ(Difference(), QString()) << "Go empties the result fields";
    ASSERT_TRUE(silent.WaitForDatagrams(2, 3s)) << "asked again after a second";
    const auto elapsed = lp::test::StopAndTime(*page);
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
    std::printf("[ measured ] Time page: Stop during the wait took %lld ms\n",
                static_cast<long long>(elapsed.count()));
    // A stopped run ends quietly: no red failure, no cause on the status line.
    EXPECT_EQ(ServerTime(), QString());
    EXPECT_EQ(page->StatusText(), QString());
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    lp::test::ExpectIdleButtons(*page);

    page->ServerTimeField()->clear();
    const auto start = std::chrono::steady_clock::now();
    Ask(QString::fromLatin1(kNobodyAddress), Protocol::TcpTime);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(ServerTime(), QStringLiteral("Unable to obtain time"));
    EXPECT_EQ(TextColour(page->ServerTimeField()), kRed);
    EXPECT_EQ(page->StatusText(), QStringLiteral("Connection refused"));
}

// A Kiss-o'-Death is no time: after the run's time-out the page says "Unable to obtain time", and the
// status line gives the server's kiss code.
TEST_F(TimePage, AKissOfDeathIsNoTimeAndTheStatusLineGivesItsCode) {
    LP_SKIP_UNLESS_ROOT();
    std::string kiss = SntpAnswer(0);
    kiss[1] = 0;
    kiss.replace(12, 4, "RATE");
    lp::test::UdpResponder server(kScriptedAddress, 123, {{kiss}});
    ASSERT_TRUE(server.Start());
    Ask(QString::fromLatin1(kScriptedAddress), Protocol::Sntp);
    ASSERT_TRUE(lp::test::WaitIdle(*page, 15s));
    EXPECT_EQ(ServerTime(), QStringLiteral("Unable to obtain time"));
    EXPECT_EQ(TextColour(page->ServerTimeField()), kRed);
    EXPECT_EQ(page->StatusText(), QStringLiteral("The server sent Kiss-o'-Death RATE"));
    EXPECT_EQ(server.Received().size(), 1u) << "no request after the kiss";
}

TEST_F(TimePage, ProtocolAndHistorySurviveARestart) {
    page->ProtocolButton(Protocol::TcpTime)->click();
    page->ServerBox()->AddToHistory(QStringLiteral("time.example.org"));
    page->SaveSettings();
    page.reset();
    CTimeDlg again(settings.Get());
    EXPECT_TRUE(again.ProtocolButton(Protocol::TcpTime)->isChecked());
    EXPECT_EQ(again.ServerBox()->currentText(), QStringLiteral("time.example.org"));
}

}  // namespace
