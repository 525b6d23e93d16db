// The NS Lookup page: its search types and name servers, field warnings, settings and histories, DNS
// queries to scripted servers and the system's host lookup inside a resolver sandbox, Stop, report text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cstdio>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/BalloonTip.h"
#include "controls/ResultText.h"
#include "core/LookupPool.h"
#include "dns/DnsTypes.h"
#include "settings/HistoryCombo.h"
#include "support/DnsResponder.h"
#include "support/DnsWireBuilder.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/nslookup/page/NSLookupDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::DnsMessageBuilder;
using lp::test::DnsResponder;
using lp::test::DnsWriter;

constexpr const char* kAnswering = "127.0.3.1";  // scripted server with an MX answer
constexpr const char* kSilent = "127.0.3.2";     // scripted server that never answers
constexpr const char* kHosts = "127.0.0.1 localhost\n127.0.3.7 alpha.lp.test alpha a7\n";
// Nothing listens there: a name that is not in the hosts file fails at once.
constexpr const char* kNoServer = "nameserver 127.0.3.53\noptions timeout:1 attempts:1\n";

void CloseBalloons() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget)) {
            balloon->close();
        }
    }
}

class NSLookupPage : public testing::Test {
protected:
    void SetUp() override { Open("nameserver 127.0.3.21\nnameserver 127.0.3.22\n"); }
    void TearDown() override {
        lp::test::TakeRunErrors();
        CloseBalloons();
        page.reset();
    }

    // A new page whose resolver reads this resolv.conf.
    void Open(const std::string& resolvConf) {
        page.reset();
        ASSERT_TRUE(dir.Write("resolv.conf", resolvConf));
        page = std::make_unique<CNSLookupDlg>(
            settings.Get(), nullptr,
            lp::DnsPaths{dir.File("resolv.conf"), dir.File("none"), dir.File("none")});
        page->resize(760, 460);
        page->show();
    }

    void Ask(const QString& address, int type, const QString& server = QString(), bool verbose = false) {
        page->AddressBox()->setEditText(address);
        page->TypeBox()->setCurrentIndex(type);
        page->ServerBox()->setEditText(server);
        page->VerboseBox()->setChecked(verbose);
        page->Go();
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }
    QString Status() const { return page->StatusLine()->text(); }

    lp::test::TempDir dir;
    lp::test::PageSettings settings;
    std::unique_ptr<CNSLookupDlg> page;
};

TEST_F(NSLookupPage, TypesAndTheNameServersOfAFirstStart) {
    // The classic 21 keep their places (a stored index keeps its meaning); the newer types follow.
    ASSERT_EQ(page->TypeBox()->count(), 33);
    EXPECT_EQ(page->TypeBox()->itemText(0), QStringLiteral("Winsock GetHostByX function"));
    EXPECT_EQ(page->TypeBox()->itemText(15), QStringLiteral("MX - Mail Exchange"));
    EXPECT_EQ(page->TypeBox()->itemText(20), QStringLiteral("ALL - All Records"));
    EXPECT_EQ(page->TypeBox()->itemText(21), QStringLiteral("AAAA - IPv6 Host Address"));
    EXPECT_EQ(page->TypeBox()->itemText(32), QStringLiteral("CAA - Certification Authority Authorization"));
    EXPECT_EQ(page->TypeBox()->currentIndex(), 0);
    EXPECT_FALSE(page->VerboseBox()->isChecked());
    EXPECT_EQ(page->ServerBox()->Entries(), (QStringList{"127.0.3.21", "127.0.3.22"}));
    EXPECT_EQ(page->ServerBox()->currentText(), QStringLiteral("127.0.3.21"));
    EXPECT_FALSE(page->ServerBox()->isEnabled()) << "the system's host lookup asks no name server";
    page->TypeBox()->setCurrentIndex(1);
    EXPECT_TRUE(page->ServerBox()->isEnabled());

    Open("# no name servers\n");
    const QStringList roots = page->ServerBox()->Entries();
    ASSERT_EQ(roots.size(), 5) << roots.join(' ').toStdString();
    EXPECT_TRUE(lp::ParseDottedIpv4(roots[0].toStdString()).has_value());
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(roots[i].endsWith(QStringLiteral(".root-servers.net"))) << roots[i].toStdString();
    }
}

TEST_F(NSLookupPage, SettingsAndHistoriesSurviveARestart) {
    page->TypeBox()->setCurrentIndex(20);
    page->VerboseBox()->setChecked(true);
    page->AddressBox()->AddToHistory(QStringLiteral("lp.test"));
    page->ServerBox()->setEditText(QStringLiteral("ns.lp.test"));
    page->SaveSettings();
    std::int32_t stored = -1;
    EXPECT_TRUE(
        settings.Get().settings.ReadNumber(QStringLiteral("NSLookup"), QStringLiteral("SearchType"), stored));
    EXPECT_EQ(stored, 20);
    EXPECT_TRUE(
        settings.Get().settings.ReadNumber(QStringLiteral("NSLookup"), QStringLiteral("Verbose"), stored));
    EXPECT_EQ(stored, 1);

    Open("nameserver 127.0.3.23\n");
    EXPECT_EQ(page->TypeBox()->currentIndex(), 20);
    EXPECT_TRUE(page->VerboseBox()->isChecked());
    EXPECT_TRUE(page->ServerBox()->isEnabled());
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QStringLiteral("lp.test")});
    EXPECT_EQ(page->ServerBox()->Entries(), (QStringList{"ns.lp.test", "127.0.3.21", "127.0.3.22"}))
        << "a stored history is not seeded again";

    settings.Get().settings.WriteNumber(QStringLiteral("NSLookup"), QStringLiteral("SearchType"), 33);
    Open("");
    EXPECT_EQ(page->TypeBox()->currentIndex(), 0) << "an index that names no entry keeps the default";
}

TEST_F(NSLookupPage, FieldChecksWarnAtTheirBox) {
    const struct {
        QString address;
        int type;
        QString server;
        const char* warning;
        QWidget* (*field)(const CNSLookupDlg&);
    } cases[] = {
        {QStringLiteral("   "), 1, QStringLiteral("127.0.3.1"), "Internet Address is Invalid.",
         [](const CNSLookupDlg& p) -> QWidget* { return p.AddressBox(); }},
        {QStringLiteral("someone@"), 1, QStringLiteral("127.0.3.1"), "Internet Address required.",
         [](const CNSLookupDlg& p) -> QWidget* { return p.AddressBox(); }},
        {QStringLiteral("lp.test"), -1, QStringLiteral("127.0.3.1"), "NS Lookup Type of Serch required.",
         [](const CNSLookupDlg& p) -> QWidget* { return p.TypeBox(); }},
        {QStringLiteral("lp.test"), 1, QString(), "DNS Server Address required.",
         [](const CNSLookupDlg& p) -> QWidget* { return p.ServerBox(); }},
        {QStringLiteral("lp.test"), 15, QStringLiteral(" \t "), "DNS Server Address is invalid.",
         [](const CNSLookupDlg& p) -> QWidget* { return p.ServerBox(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        Ask(c.address, c.type, c.server);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QString::fromLatin1(c.warning)});
        EXPECT_EQ(page->focusWidget(), c.field(*page));
        CloseBalloons();
    }
    EXPECT_EQ(page->ServerBox()->Entries(), (QStringList{"127.0.3.21", "127.0.3.22"}))
        << "no query was started";
}

// Queries to scripted servers and the system's lookup, inside the resolver sandbox (root only).
class NSLookupPageRuns : public NSLookupPage {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(lp::test::ResolverSandbox::Enter());
        ASSERT_TRUE(lp::test::ResolverSandbox::SetHosts(kHosts));
        ASSERT_TRUE(lp::test::ResolverSandbox::SetResolvConf(kNoServer));
        NSLookupPage::SetUp();
    }
    void TearDown() override {
        NSLookupPage::TearDown();
        if (lp::test::IsRoot()) {
            EXPECT_TRUE(lp::test::ResolverSandbox::SetResolvConf(kNoServer));
        }
    }

    lp::LookupPool lookups;
};

TEST_F(NSLookupPageRuns, DnsQueryShowsTheReplyAndReportsIt) {
    DnsResponder server(kAnswering,
                        {{{DnsMessageBuilder()
                               .Question("lp.test", lp::kDnsMx)
                               .Record(lp::kDnsAnswer, DnsWriter().Pointer(12).Bytes(), lp::kDnsMx, 300,
                                       DnsWriter().U16(10).NameThenPointer("mail", 12).Bytes())
                               .Build()}}});
    ASSERT_TRUE(server.Start());
    Ask(QStringLiteral(" mailto:someone@lp.test"), 15, QStringLiteral(" 127.0.3.1 "));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    const std::string result =
        "\r\nAnswer Section:\r\nName=lp.test  Type=MX, Class=1, TTL=300, RDLENGTH=9\r\n"
        "\r\nAuthority Records Section:\r\n( empty )\r\n\r\nAdditional Records Section:\r\n( empty )\r\n";
    EXPECT_EQ(Result(), QString::fromStdString(result).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(Status(), QStringLiteral("Answer: 1 record"));
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Name Service Lookup\r\nInternet Address: lp.test\r\nType of Search: MX - Mail Exchange\r\n"
              "Name Server: 127.0.3.1\r\n\r\n\r\n" +
                  result + "\r\n");
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QStringLiteral("lp.test")});
    EXPECT_EQ(page->ServerBox()->Entries().front(), QStringLiteral("127.0.3.1"));
    lp::test::ExpectIdleButtons(*page);

    Ask(QStringLiteral("lp.test"), 15, QStringLiteral("127.0.3.1"), true);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(Result().startsWith(QStringLiteral("DNS Message Header:\nID=")));
    EXPECT_TRUE(Result().contains(QStringLiteral("Preference: 10  Exchange Host: mail.lp.test\n")))
        << Result().toStdString();
    EXPECT_NE(lp::test::ReportOf(*page).find(",\nRecursion Desired=Yes, Recursion Available=Yes\nQDCOUNT=1"),
              std::string::npos)
        << "the header's bare line feeds stay in the report";
}

TEST_F(NSLookupPageRuns, StopDuringAQueryToASilentServer) {
    DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    Ask(QStringLiteral("lp.test"), 1, QString::fromLatin1(kSilent));
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    const auto elapsed = lp::test::StopAndTime(*page);
    std::printf("[ measured ] NS Lookup page: Stop during a DNS query took %lld ms\n",
                static_cast<long long>(elapsed.count()));
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
    EXPECT_EQ(Result(), QStringLiteral("Unable to lookup domain"));
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    lp::test::ExpectIdleButtons(*page);
}

// The status line names what the reply came to; the result text stays the reply as it is.
TEST_F(NSLookupPageRuns, StatusLineNamesTheOutcome) {
    DnsResponder server(
        kAnswering,
        {{{DnsMessageBuilder().Flags(0x81, 0x83).Question("nothing.lp.test", lp::kDnsA).Build()}}});
    ASSERT_TRUE(server.Start());
    Ask(QStringLiteral("nothing.lp.test"), 1, QString::fromLatin1(kAnswering), true);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(Status(), QStringLiteral("Name does not exist (NXDOMAIN)"));
    EXPECT_TRUE(Result().contains(QStringLiteral(", RCODE=3\n"))) << Result().toStdString();
    EXPECT_EQ(lp::test::ReportOf(*page).find("NXDOMAIN"), std::string::npos)
        << "the report text stays as it was";
    page->Clear();
    EXPECT_EQ(Status(), QString());
}

TEST_F(NSLookupPageRuns, SystemLookupShowsTheEntryOrSaysItFoundNothing) {
    Ask(QStringLiteral("127.0.3.7"), 0);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    const char* entry =
        "Official Name:\r\n\talpha.lp.test\r\nAlias(es):\r\n\talpha\r\n\ta7\r\n"
        "Address(es):\r\n\t127.0.3.7\r\n";
    EXPECT_EQ(lp::test::ReportOf(*page),
              std::string("Name Service Lookup\r\nInternet Address: 127.0.3.7\r\n"
                          "Type of Search: Winsock GetHostByX function\r\n\r\n\r\n") +
                  entry + "\r\n");

    Ask(QStringLiteral("127.0.3.99"), 0);
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(lp::test::TakeRunErrors(),
              QStringList{QStringLiteral(
                  "Linkprober - Name Service Lookup | Unable to resolve Internet Address: 127.0.3.99")});
    EXPECT_EQ(Result(), QString());
    EXPECT_EQ(Status(), QStringLiteral("Unable to resolve Internet Address: 127.0.3.99"));
}

TEST_F(NSLookupPageRuns, StopDuringASystemLookupShowsNothing) {
    DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    ASSERT_TRUE(
        lp::test::ResolverSandbox::SetResolvConf("nameserver 127.0.3.2\noptions timeout:5 attempts:1\n"));
    Ask(QStringLiteral("slow.lp.test"), 0);
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    const auto elapsed = lp::test::StopAndTime(*page);
    std::printf("[ measured ] NS Lookup page: Stop during a system lookup took %lld ms\n",
                static_cast<long long>(elapsed.count()));
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
    EXPECT_EQ(Result(), QString());
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
}

}  // namespace
