// The list pages and the name-resolving pages over IPv6: every column that can hold an address shows the
// longest IPv6 text whole; Name Scan and Service Scan sweep an IPv6 range against nsd's ip6.arpa zone and
// xinetd; "Prefer IPv6" on the sweeps and NS Lookup reaches a name that has both families over IPv6, as the
// command line's -6 does. The binary runs in a resolver sandbox (SandboxedNsd): its own network namespace,
// whose hosts file and nsd alone answer, so 2001:db8:: addresses there are the test's.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "SandboxedNsd.h"
#include "controls/ResultList.h"
#include "controls/ResultText.h"
#include "core/LookupPool.h"
#include "settings/HistoryCombo.h"
#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/DnsResponder.h"
#include "support/Environment.h"
#include "support/XinetdServer.h"
#include "tools/connections/page/ActiveConnectionsDlg.h"
#include "tools/namescan/page/NameScanDlg.h"
#include "tools/nslookup/page/NSLookupDlg.h"
#include "tools/ping/page/PingDlg.h"
#include "tools/pingscan/page/PingScanDlg.h"
#include "tools/portscan/page/PortScanDlg.h"
#include "tools/routes/page/RouteTableDlg.h"
#include "tools/servicescan/page/ServiceScanDlg.h"
#include "tools/traceroute/page/TraceRouteDlg.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;

// A name with an address of each family; the IPv6 one is on the sandbox's loopback, with xinetd's echo on
// both. nsd's reverse zone names 2001:db8::1.
constexpr const char* kBoth = "both.lp.test";
constexpr const char* kBothV4 = "127.0.16.5";
constexpr const char* kBothV6 = "2001:db8::a:2";
constexpr const char* kHosts =
    "127.0.0.1 localhost\n"
    "127.0.16.5 both.lp.test\n"
    "2001:db8::a:2 both.lp.test\n";
constexpr const char* kLongestV6 = "2001:db8:ffff:ffff:ffff:ffff:ffff:ffff";

[[maybe_unused]] const auto* const g_nsd = testing::AddGlobalTestEnvironment(new SandboxedNsd(kHosts));

struct ListCase {
    const char* page;
    std::function<std::unique_ptr<CToolPage>(AppSettings&)> open;
    std::function<CResultList*(CToolPage&)> list;
    std::vector<int> addressColumns;
    std::string address;  // as the column shows it
};

template <class Page>
std::function<std::unique_ptr<CToolPage>(AppSettings&)> Opener() {
    return [](AppSettings& settings) { return std::make_unique<Page>(settings); };
}

template <class Page>
std::function<CResultList*(CToolPage&)> ListOf(CResultList* (Page::*list)() const) {
    return [list](CToolPage& page) { return (static_cast<Page&>(page).*list)(); };
}

// Rows as the engines hand them over, with the longest IPv6 text in each column that holds an address:
// each of those columns is wide enough for it, in a narrow window too.
TEST(AddressColumns, HoldTheLongestIpv6AddressWhole) {
    const std::string v6 = kLongestV6;
    const std::string withPort = "[" + v6 + "]:65535";
    const ListCase cases[] = {
        {"Ping", Opener<CPingDlg>(), ListOf(&CPingDlg::ResultList), {1}, v6},
        {"Trace Route", Opener<CTraceRouteDlg>(), ListOf(&CTraceRouteDlg::List), {1}, v6},
        {"Ping Scan", Opener<CPingScanDlg>(), ListOf(&CPingScanDlg::List), {1, 4}, v6},
        {"Name Scan", Opener<CNameScanDlg>(), ListOf(&CNameScanDlg::List), {2}, v6},
        {"Port Scan", Opener<CPortScanDlg>(), ListOf(&CPortScanDlg::List), {0}, " " + v6 + " "},
        {"Service Scan", Opener<CServiceScanDlg>(), ListOf(&CServiceScanDlg::List), {0}, " " + v6 + " "},
        {"Active Connections",
         Opener<CActiveConnectionsDlg>(),
         ListOf(&CActiveConnectionsDlg::List),
         {1, 2},
         withPort},
        {"Route Table", Opener<CRouteTableDlg>(), ListOf(&CRouteTableDlg::Routes), {0, 2, 3}, v6},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.page);
        PageSettings settings;
        const std::unique_ptr<CToolPage> page = c.open(settings.Get());
        page->resize(240, 300);
        page->show();
        CResultList* list = c.list(*page);
        std::vector<std::string> row(static_cast<std::size_t>(list->HeaderTexts().size()), "x");
        for (const int column : c.addressColumns) {
            row[static_cast<std::size_t>(column)] = c.address;
        }
        list->AppendRows({row});
        const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(c.address));
        for (const int column : c.addressColumns) {
            EXPECT_GE(list->columnWidth(column), needed) << "column " << column;
        }
    }
}

class SandboxedPage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!IsRoot() || !IsExecutable(kNsdProgram) || !IsExecutable(XinetdServer::kProgram) ||
            !SandboxedNsd::Ready()) {
            return;
        }
        const std::vector<std::string> add{"ip",  "addr", "add",  std::string(kBothV6) + "/128",
                                           "dev", "lo",   "nodad"};
        // Each suite of the binary sets up its servers; the address stays from the first.
        const CommandResult added = RunCommand(add);
        s_ready = added.Succeeded() || added.output.find("already assigned") != std::string::npos
                      ? testing::AssertionSuccess()
                      : testing::AssertionFailure() << added.Describe(add);
        for (const char* address : {kBothV4, kBothV6}) {
            auto& xinetd = s_xinetd.emplace_back(std::make_unique<XinetdServer>(address));
            if (s_ready) {
                s_ready = xinetd->Start({XinetdService::Internal("echo", Transport::Tcp, 7)});
            }
        }
    }
    static void TearDownTestSuite() { s_xinetd.clear(); }

    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(kNsdProgram);
        LP_SKIP_UNLESS_INSTALLED(XinetdServer::kProgram);
        ASSERT_TRUE(SandboxedNsd::Ready());
        ASSERT_TRUE(s_ready);
    }
    void TearDown() override { TakeRunErrors(); }

    template <class Page>
    std::unique_ptr<Page> Open() {
        auto page = std::make_unique<Page>(m_settings.Get());
        page->resize(900, 420);
        page->show();
        return page;
    }

    template <class Page>
    static Rows Sweep(Page& page, const char* start, const char* end) {
        page.StartBox()->setEditText(QString::fromUtf8(start));
        page.EndBox()->setEditText(QString::fromUtf8(end));
        page.Go();
        EXPECT_TRUE(WaitIdle(page, 30s));
        EXPECT_TRUE(TakeRunErrors().isEmpty());
        return page.List()->Rows();
    }

    PageSettings m_settings;
    LookupPool m_lookups;
    static inline testing::AssertionResult s_ready = testing::AssertionFailure() << "not set up";
    static inline std::vector<std::unique_ptr<XinetdServer>> s_xinetd;
};

// Reverse names under ip6.arpa from nsd, one row per address in ascending order, each address in its
// RFC 5952 form whatever form the ends were typed in.
TEST_F(SandboxedPage, NameScanSweepsAnIpv6RangeThroughNsd) {
    const auto page = Open<CNameScanDlg>();
    const Rows rows = Sweep(*page, "2001:0DB8:0:0::0002", "[2001:db8::]");
    EXPECT_EQ(rows, (Rows{{" 1 ", "Unknown", "2001:db8::"},
                          {" 2 ", "v6.types.test", "2001:db8::1"},
                          {" 3 ", "Unknown", "2001:db8::2"}}));
    const std::string report = ReportOf(*page);
    EXPECT_NE(report.find(" 2 \tv6.types.test\t2001:db8::1\t\r\n"), std::string::npos) << report;
}

// Echo over IPv6 on the one address of the range that has it, its host name from the hosts file; the
// addresses without a listener give no row.
TEST_F(SandboxedPage, ServiceScanFindsEchoInAnIpv6Range) {
    const auto page = Open<CServiceScanDlg>();
    page->PortField()->setValue(7);
    page->ServiceList()->setCurrentIndex(page->ServiceList()->findText(QStringLiteral("Echo")));
    page->LookupBox()->setChecked(true);
    const Rows rows = Sweep(*page, "2001:db8::a:1", "2001:db8:0::a:3");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], " 2001:db8::a:2 ");
    EXPECT_EQ(rows[0][1], kBoth);
    EXPECT_EQ(rows[0][2], "Echo");
    const int needed = page->List()->fontMetrics().horizontalAdvance(QString::fromStdString(rows[0][0]));
    EXPECT_GE(page->List()->columnWidth(0), needed);
}

// The first row's address of a sweep of the name with both families: IPv4 as ever while the box is off,
// IPv6 once it is ticked; the box is kept as PreferIPv6 in the page's own section.
TEST_F(SandboxedPage, PreferIpv6SweepsTheIpv6AddressOfANameWithBoth) {
    const struct {
        const char* page;
        const char* section;
        std::function<std::unique_ptr<CToolPage>(AppSettings&)> open;
        std::function<QCheckBox*(CToolPage&)> box;
        std::function<Rows(CToolPage&)> sweep;
        std::size_t addressColumn;
        std::string v4;
        std::string v6;
    } cases[] = {
        {"Name Scan", "NameScan", Opener<CNameScanDlg>(),
         [](CToolPage& page) { return static_cast<CNameScanDlg&>(page).PreferV6Box(); },
         [](CToolPage& page) { return Sweep(static_cast<CNameScanDlg&>(page), kBoth, kBoth); }, 2, kBothV4,
         kBothV6},
        {"Ping Scan", "PingScan", Opener<CPingScanDlg>(),
         [](CToolPage& page) { return static_cast<CPingScanDlg&>(page).PreferV6Box(); },
         [](CToolPage& page) { return Sweep(static_cast<CPingScanDlg&>(page), kBoth, kBoth); }, 1, kBothV4,
         kBothV6},
        {"Port Scan", "PortScan", Opener<CPortScanDlg>(),
         [](CToolPage& page) { return static_cast<CPortScanDlg&>(page).PreferV6Box(); },
         [](CToolPage& page) {
             auto& ports = static_cast<CPortScanDlg&>(page);
             ports.TcpButton()->setChecked(true);
             ports.StartPortBox()->setValue(7);
             ports.EndPortBox()->setValue(7);
             return Sweep(ports, kBoth, kBoth);
         },
         0, std::string(" ") + kBothV4 + " ", std::string(" ") + kBothV6 + " "},
        {"Service Scan", "ServiceScan", Opener<CServiceScanDlg>(),
         [](CToolPage& page) { return static_cast<CServiceScanDlg&>(page).PreferV6Box(); },
         [](CToolPage& page) {
             auto& services = static_cast<CServiceScanDlg&>(page);
             services.PortField()->setValue(7);
             services.ServiceList()->setCurrentIndex(
                 services.ServiceList()->findText(QStringLiteral("Echo")));
             return Sweep(services, kBoth, kBoth);
         },
         0, std::string(" ") + kBothV4 + " ", std::string(" ") + kBothV6 + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        PageSettings settings;
        std::unique_ptr<CToolPage> page = c.open(settings.Get());
        page->show();
        QCheckBox* box = c.box(*page);
        EXPECT_EQ(box->text(), QStringLiteral("Prefer IPv6"));
        EXPECT_FALSE(box->isChecked());
        const Rows four = c.sweep(*page);
        ASSERT_FALSE(four.empty());
        EXPECT_EQ(four[0][c.addressColumn], c.v4);

        box->setChecked(true);
        const Rows six = c.sweep(*page);
        ASSERT_FALSE(six.empty());
        EXPECT_EQ(six[0][c.addressColumn], c.v6);
        page->SaveSettings();
        std::int32_t stored = 0;
        EXPECT_TRUE(settings.Get().settings.ReadNumber(QString::fromUtf8(c.section),
                                                       QStringLiteral("PreferIPv6"), stored));
        EXPECT_EQ(stored, 1);
        page = c.open(settings.Get());
        EXPECT_TRUE(c.box(*page)->isChecked());
    }
}

// The command line's -6 gives the rows the ticked box gives, and no option those of the box left off.
TEST_F(SandboxedPage, NameScanCommandLineAgreesWithThePage) {
    const auto page = Open<CNameScanDlg>();
    for (const bool six : {false, true}) {
        page->PreferV6Box()->setChecked(six);
        const Rows rows = Sweep(*page, kBoth, kBoth);
        ASSERT_EQ(rows.size(), 1u);
        std::vector<std::string> args{"namescan", "--format", "csv"};
        if (six) {
            args.push_back("-6");
        }
        args.insert(args.end(), {kBoth, kBoth});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("1," + rows[0][2] + "," + rows[0][1]), std::string::npos) << run.out;
    }
}

class NsLookupPage : public SandboxedPage {
protected:
    void SetUp() override {
        SandboxedPage::SetUp();
        page = Open<CNSLookupDlg>();
    }
    void Look(const QString& name, int type, const QString& server = {}) {
        page->AddressBox()->setEditText(name);
        page->TypeBox()->setCurrentIndex(type);
        page->ServerBox()->setEditText(server);
        page->Go();
    }
    std::unique_ptr<CNSLookupDlg> page;
};

// The host lookup's Addresses block holds the name's IPv6 address when the box is ticked, as -6 gives it.
TEST_F(NsLookupPage, PreferIpv6ListsTheIpv6AddressesAsMinusSixDoes) {
    for (const bool six : {false, true}) {
        SCOPED_TRACE(six ? "ticked" : "off");
        page->PreferV6Box()->setChecked(six);
        Look(QString::fromUtf8(kBoth), 0);
        ASSERT_TRUE(WaitIdle(*page));
        const std::string shown = page->ResultTextControl()->toPlainText().toStdString();
        EXPECT_NE(shown.find(six ? kBothV6 : kBothV4), std::string::npos) << shown;
        EXPECT_EQ(shown.find(six ? kBothV4 : kBothV6), std::string::npos) << shown;

        std::vector<std::string> args{"nslookup"};
        if (six) {
            args.push_back("-6");
        }
        args.push_back(kBoth);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(six ? kBothV6 : kBothV4), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(six ? kBothV4 : kBothV6), std::string::npos) << run.out;
    }
}

// A name server given by a name with both families is asked at its IPv6 address when the box is ticked.
TEST_F(NsLookupPage, PreferIpv6AsksANameServerAtItsIpv6Address) {
    for (const bool six : {false, true}) {
        SCOPED_TRACE(six ? "ticked" : "off");
        DnsResponder asked(six ? kBothV6 : kBothV4, {});
        DnsResponder other(six ? kBothV4 : kBothV6, {});
        ASSERT_TRUE(asked.Start());
        ASSERT_TRUE(other.Start());
        page->PreferV6Box()->setChecked(six);
        Look(QStringLiteral("lp.test"), 1, QString::fromUtf8(kBoth));
        EXPECT_TRUE(asked.WaitForQueries(1, 5s));
        StopAndTime(*page);
        EXPECT_TRUE(other.Queries().empty());
    }
}

}  // namespace
}  // namespace lp::test
