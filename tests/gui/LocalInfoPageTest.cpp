// The ARP Scan and NetIP Information pages: their queries run on a worker and fill the result text; their
// check boxes and address are settings. Only this machine's own tables are read (127.0.0.1 is local: no
// ARP request leaves).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultText.h"
#include "tools/arpscan/page/ArpScanDlg.h"
#include "tools/netipinfo/page/NetIPInfoDlg.h"

namespace {

class LocalInfoPages : public ::testing::Test {
protected:
    template <class Page>
    std::unique_ptr<Page> Make() {
        auto page = std::make_unique<Page>(settings.Get());
        page->resize(800, 500);
        page->show();
        return page;
    }
    std::int32_t Stored(const char* section, const char* key) {
        std::int32_t value = -1;
        settings.Get().settings.ReadNumber(QString::fromLatin1(section), QString::fromLatin1(key), value);
        return value;
    }

    lp::test::PageSettings settings;
};

TEST_F(LocalInfoPages, NetIpInformationPrintsTheTickedSectionsOnly) {
    auto page = Make<CNetIPInfoDlg>();
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(page->ResultTextControl()->toPlainText().isEmpty());

    page->SectionBoxes()[3]->setChecked(true);  // Winsock Information
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const QString text = page->ResultTextControl()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n***** Winsock Information *****\n\nVersion: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("System Status: Running")));
    EXPECT_FALSE(text.contains(QStringLiteral("Adapter Information")));
    EXPECT_EQ(
        lp::test::ReportOf(*page).rfind("Local computer IP Network Information\r\n\r\n\r\n***** Winsock", 0),
        0U);
    EXPECT_EQ(Stored("LocalIPNet", "WinSockCheck"), 1);
    EXPECT_EQ(Stored("LocalIPNet", "AdapterCheck"), 0);
    EXPECT_EQ(Make<CNetIPInfoDlg>()->SectionBoxes()[3]->isChecked(), true);
}

TEST_F(LocalInfoPages, ArpScanOfTheLoopbackShowsItsInterfaceAndKeepsTheAddress) {
    auto page = Make<CArpScanDlg>();
    page->AddressBox()->setText(QStringLiteral("1.2.3"));
    page->Go();
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(),
              QStringList{QStringLiteral("Enter an IPv4 address in dotted form (192.0.2.1).")});

    page->AddressBox()->setText(QStringLiteral("255.255.255.255"));
    page->BestInterfaceBox()->setChecked(true);
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(page->ResultTextControl()->toPlainText().isEmpty());

    page->AddressBox()->setText(QStringLiteral("127.0.0.1"));
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const QString text = page->ResultTextControl()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n***** Best Interface *****\n\nlo\nType: Loopback\n")))
        << text.toStdString();
    EXPECT_EQ(lp::test::ReportOf(*page).rfind("ARP Scan\r\n\r\n\r\n***** Best Interface *****\r\n", 0), 0U);
    page->SaveSettings();
    EXPECT_EQ(Stored("ARPScan", "LastIPAddress"), 0x7F000001);
    EXPECT_EQ(Stored("ARPScan", "BestIF"), 1);
    EXPECT_EQ(Stored("ARPScan", "BestRoute"), 0);
    EXPECT_EQ(Make<CArpScanDlg>()->AddressBox()->text(), QStringLiteral("127.0.0.1"));
}

// An IPv6 address goes to the same query (::1 is local too: no neighbour solicitation leaves); it is kept
// as text beside the 32-bit IPv4 value, which holds 0 meanwhile.
TEST_F(LocalInfoPages, ArpScanTakesAnIpv6AddressAndKeepsItAsText) {
    auto page = Make<CArpScanDlg>();
    page->AddressBox()->setText(QStringLiteral("2001:::1"));
    page->Go();
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(),
              QStringList{QStringLiteral("Enter an IPv6 address in its text form (2001:db8::1).")});

    page->AddressBox()->setText(QStringLiteral("::1"));
    page->BestRouteBox()->setChecked(true);
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const QString text = page->ResultTextControl()->toPlainText();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("\n***** Best Route *****\n\nForward Destination: ::1\n"
                                       "Forward Mask: /128\nNext Hop: ::\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Interface: lo\n"))) << text.toStdString();
    page->SaveSettings();
    EXPECT_EQ(Stored("ARPScan", "LastIPAddress"), 0);
    EXPECT_EQ(Make<CArpScanDlg>()->AddressBox()->text(), QStringLiteral("::1"));

    page->AddressBox()->setText(QStringLiteral("127.0.0.1"));
    page->SaveSettings();
    EXPECT_EQ(Stored("ARPScan", "LastIPAddress"), 0x7F000001);
    EXPECT_EQ(Make<CArpScanDlg>()->AddressBox()->text(), QStringLiteral("127.0.0.1"));
}

}  // namespace
