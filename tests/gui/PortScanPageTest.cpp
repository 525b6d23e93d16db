// The Port Scan page: field warnings, the port edits swapped, its settings, a scan of listeners on the
// loopback of a namespace of the test's own with the Testing box and the report, and Stop in a receive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

#include <thread>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/BalloonTip.h"
#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/NetNamespace.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "tools/portscan/page/PortScanDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;

void CloseBalloons() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget)) {
            balloon->close();
        }
    }
}

std::unique_ptr<CPortScanDlg> OpenPage(lp::test::PageSettings& settings) {
    auto page = std::make_unique<CPortScanDlg>(settings.Get());
    page->resize(720, 460);
    page->show();
    return page;
}

class PortScanPage : public testing::Test {
protected:
    void SetUp() override { page = OpenPage(settings); }
    void TearDown() override {
        lp::test::TakeRunErrors();
        CloseBalloons();
        page.reset();
    }

    void Scan(const QString& start, const QString& end, int firstPort, int lastPort) {
        page->StartBox()->setEditText(start);
        page->EndBox()->setEditText(end);
        page->StartPortBox()->setValue(firstPort);
        page->EndPortBox()->setValue(lastPort);
        page->Go();
    }

    lp::test::PageSettings settings;
    std::unique_ptr<CPortScanDlg> page;
};

TEST_F(PortScanPage, AddressChecksWarnAtTheirBox) {
    const struct {
        QString start;
        QString end;
        const char* warning;
        bool atStart;
    } cases[] = {
        {QString(), QString(), "Internet Address is Invalid.", true},
        {QStringLiteral("   "), QString(), "Internet Address is Invalid.", true},
        {QStringLiteral("someone@"), QString(), "Internet Address required.", true},
        {QStringLiteral("192.0.2.1"), QStringLiteral(" \t"), "Internet Address is Invalid.", false},
        {QStringLiteral("192.0.2.1"), QStringLiteral("192.1.2.1"), "Range too large: at most 65536 addresses",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " / " + c.end.toStdString());
        Scan(c.start, c.end, 100, 10);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QString::fromLatin1(c.warning)});
        CloseBalloons();
    }
    // The ports are read and swapped once the start has passed, before the end is checked.
    EXPECT_EQ(page->StartPortBox()->value(), 10);
    EXPECT_EQ(page->EndPortBox()->value(), 100);
    EXPECT_EQ(page->StartBox()->Entries(), QStringList{QStringLiteral("192.0.2.1")});
}

TEST_F(PortScanPage, SettingsSurviveARestart) {
    EXPECT_EQ(page->StartPortBox()->value(), 1);
    EXPECT_EQ(page->EndPortBox()->value(), 1000);
    EXPECT_TRUE(page->TcpButton()->isChecked());
    EXPECT_EQ(page->TimeoutBox()->value(), 5);
    EXPECT_FALSE(page->ResponseBox()->isChecked());
    EXPECT_EQ(page->ParallelBox()->value(), 64);
    page->StartPortBox()->setValue(20);
    page->EndPortBox()->setValue(25);
    page->UdpButton()->setChecked(true);
    page->TimeoutBox()->setValue(0);
    page->ResponseBox()->setChecked(true);
    page->ParallelBox()->setValue(1);
    page->SaveSettings();
    page = OpenPage(settings);
    EXPECT_EQ(page->StartPortBox()->value(), 20);
    EXPECT_EQ(page->EndPortBox()->value(), 25);
    EXPECT_TRUE(page->UdpButton()->isChecked());
    EXPECT_EQ(page->TimeoutBox()->value(), 0);
    EXPECT_TRUE(page->ResponseBox()->isChecked());
    EXPECT_EQ(page->ParallelBox()->value(), 1);
}

// Runs against listeners on the loopback of a fresh namespace, which the page's worker is born in.
class PortScanPageRuns : public PortScanPage {
protected:
    static void SetUpTestSuite() {
        if (!lp::test::IsRoot()) {
            return;
        }
        s_namespace = std::make_unique<lp::test::NetNamespace>("pspage");
        ASSERT_TRUE(s_namespace->Create());
        s_inside = std::make_unique<lp::test::NetNamespaceScope>(*s_namespace);
        ASSERT_TRUE(s_inside->Entered());
        s_greeter = std::make_unique<lp::test::ScriptedServer>(
            "127.0.0.1", std::vector<lp::test::Script>{{Step::Send("SSH-2.0-lp\r\n\x1b[2J"), Step::Silent()}},
            22);
        ASSERT_TRUE(s_greeter->Start());
        s_silent = std::make_unique<lp::test::ScriptedServer>(
            "127.0.0.1", std::vector<lp::test::Script>{{Step::Silent()}}, 2526);
        ASSERT_TRUE(s_silent->Start());
    }
    static void TearDownTestSuite() {
        s_silent.reset();
        s_greeter.reset();
        s_inside.reset();
        s_namespace.reset();
    }
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(s_greeter);
        PortScanPage::SetUp();
    }

    static inline std::unique_ptr<lp::test::NetNamespace> s_namespace;
    static inline std::unique_ptr<lp::test::NetNamespaceScope> s_inside;
    static inline std::unique_ptr<lp::test::ScriptedServer> s_greeter;
    static inline std::unique_ptr<lp::test::ScriptedServer> s_silent;
};

TEST_F(PortScanPageRuns, ListsTheGreetingAndKeepsTheLastProbeInTheTestingBox) {
    page->ResponseBox()->setChecked(true);
    page->TimeoutBox()->setValue(2);
    Scan(QStringLiteral("127.0.0.1"), QString(), 25, 20);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const std::vector<std::vector<std::string>> rows{
        {" 127.0.0.1 ", " 22 ", "ssh", "SSH-2.0-lp\\x0d\\x0a\\x1b[2J"}};
    EXPECT_EQ(page->List()->Rows(), rows);
    EXPECT_EQ(page->TestingBox()->text(), QStringLiteral("IP: 127.0.0.1   Port: 25"));
    EXPECT_EQ(page->TestingBox()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->EndBox()->Entries(), QStringList{QStringLiteral("127.0.0.1")})
        << "an empty end address is the start address, and goes into the end's history";
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Port Scan\r\nStart Address: 127.0.0.1\r\nEnd Address: 127.0.0.1\r\n\r\nStarting Port: 20\r\n"
              "Ending Port: 25\r\nIP Number\tPort\tUsual Service Assignment\tResponse\t\r\n"
              " 127.0.0.1 \t 22 \tssh\tSSH-2.0-lp\\x0d\\x0a\\x1b[2J\t\r\n\r\n");
    EXPECT_EQ(page->Progress()->format(), QStringLiteral("6/6")) << "one probe for each of the six ports";
    lp::test::ExpectIdleButtons(*page);
    page->Clear();
    EXPECT_TRUE(page->List()->Rows().empty());
}

// A port that took the connection is open: a Stop while its response is awaited lists it, with what came.
TEST_F(PortScanPageRuns, StopEndsAReceiveAndListsThePortItAwaited) {
    page->ResponseBox()->setChecked(true);
    page->TimeoutBox()->setValue(0);
    Scan(QStringLiteral("127.0.0.1"), QString(), 2526, 2526);
    ASSERT_TRUE(lp::test::WaitUntil([&] { return s_silent->Accepted() >= 1; }));
    std::this_thread::sleep_for(200ms);  // the worker sees its connect done and waits for the response
    EXPECT_LT(lp::test::StopAndTime(*page), lp::test::kStopLatencyBound);
    const std::vector<std::vector<std::string>> rows{{" 127.0.0.1 ", " 2526 ", "2526", ""}};
    EXPECT_EQ(page->List()->Rows(), rows);
    lp::test::ExpectIdleButtons(*page);
}

}  // namespace
