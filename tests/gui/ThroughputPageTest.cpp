// The HTML Test page against nginx: rows, figures, status, report, and where the password is kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <chrono>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/TempDir.h"
#include "support/WebServer.h"
#include "tools/throughput/page/PasswordKeeper.h"
#include "tools/throughput/page/ThroughputDlg.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kWebAddress = "127.0.16.1";
const QString kSection = QStringLiteral("Throughput");

class ThroughputPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!lp::test::IsExecutable(lp::test::WebServer::kProgram)) {
            return;
        }
        web = new lp::test::WebServer(kWebAddress, 8080);
        ASSERT_TRUE(web->Put("dir/index.html", "<img src=\"a.png\"><img src=gone.png>"));
        ASSERT_TRUE(web->Put("dir/a.png", std::string(2048, 'x')));
        ASSERT_TRUE(web->Start());
    }
    static void TearDownTestSuite() {
        delete web;
        web = nullptr;
    }
    void SetUp() override { LP_SKIP_UNLESS_INSTALLED(lp::test::WebServer::kProgram); }
    void TearDown() override { lp::test::TakeRunErrors(); }

    std::unique_ptr<CThroughputDlg> MakePage() {
        auto page = std::make_unique<CThroughputDlg>(settings.Get());
        page->resize(800, 500);
        page->show();
        return page;
    }
    QString FileText(SettingsStore& store) {
        store.Sync();
        return QString::fromStdString(lp::test::ReadFile(store.FilePath().toStdString()));
    }

    lp::test::PageSettings settings;
    static lp::test::WebServer* web;
};

lp::test::WebServer* ThroughputPage::web = nullptr;

TEST_F(ThroughputPage, RunShowsRowsFiguresStatusAndReport) {
    auto page = MakePage();
    const QString url = QString::fromStdString(web->Url("/dir/index.html"));
    page->UrlBox()->setEditText(url);
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));

    const auto rows = page->List()->Rows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[1], (CResultList::Row{"2", "a.png", rows[1][2], "2048 bytes"}));
    EXPECT_EQ(rows[2][2], "ERROR 404");
    EXPECT_EQ(page->Figures()[5]->text(), QStringLiteral("2.03 Kb"));  // 35 + 2048 bytes
    EXPECT_TRUE(page->StatusLine()->text().startsWith(QStringLiteral("Total Connection Time: ")))
        << page->StatusLine()->text().toStdString();
    EXPECT_TRUE(page->StatusLine()->text().endsWith(QStringLiteral("Total Items: 3")));

    const std::string report = lp::test::ReportOf(*page);
    EXPECT_EQ(report.rfind("HTML Test\r\nURL: " + url.toStdString() + "\r\nMax: ", 0), 0U) << report;
    EXPECT_NE(report.find("Total Transfer Size: 2.03 Kb\r\n\r\n # \tFile Name\tTime\tSize\t\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("3\tgone.png\tERROR 404\t\t\r\n"), std::string::npos);
    lp::test::ExpectIdleButtons(*page);

    page->Clear();
    EXPECT_TRUE(page->List()->Rows().empty());
    EXPECT_EQ(page->Figures()[0]->text(), QStringLiteral("0 ms"));
    EXPECT_TRUE(page->StatusLine()->text().isEmpty());
}

TEST_F(ThroughputPage, RefusesAMailUrl) {
    auto page = MakePage();
    page->UrlBox()->setEditText(QStringLiteral("mailto:ann@example.test"));
    page->Go();
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(),
              QStringList{QStringLiteral("URL is invalid. Only http: and ftp: are supported")});
}

// A password typed into the URL serves the run, but the history, kept in clear, has the URL without it.
TEST_F(ThroughputPage, HistoryKeepsNoPasswordOfAUrl) {
    auto page = MakePage();
    const std::string path = "127.0.16.1:8080/dir/a.png";
    page->UrlBox()->setEditText(QString::fromStdString("http://ann:url-secret@" + path));
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    ASSERT_EQ(page->List()->Rows().size(), 1U) << page->StatusLine()->text().toStdString();
    EXPECT_EQ(page->UrlBox()->itemText(0).toStdString(), "http://ann@" + path);
    EXPECT_EQ(page->UrlBox()->currentText().toStdString(), "http://ann@" + path);

    // Typed and never run: saved at exit as the newest entry and as the field's text, without it too.
    page->UrlBox()->setEditText(QString::fromStdString("ftp://bob:typed-secret@" + path));
    page->SaveSettings();
    const QString profile = FileText(settings.Get().profile);
    EXPECT_FALSE(profile.contains(QStringLiteral("secret"))) << profile.toStdString();
    EXPECT_TRUE(profile.contains(QString::fromStdString("ftp://bob@" + path))) << profile.toStdString();
}

// Where no keyring answers, the page says so once a password is used, and the run's own status, which
// follows within milliseconds, leaves that notice in place until the next Go. Before the password tests
// below: the notice comes once per session.
TEST_F(ThroughputPage, NoKeyringNoticeStaysUntilTheNextGo) {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        GTEST_SKIP() << "a session bus is here, and a keyring may answer on it";
    }
    auto page = MakePage();
    page->PasswordBox()->setText(QStringLiteral("pw"));
    page->UrlBox()->setEditText(QString::fromStdString(web->Url("/dir/index.html")));
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return page->Notice()->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_EQ(page->Notice()->text(), QString::fromUtf8(CPasswordKeeper::kUnkeptText));
    EXPECT_TRUE(page->StatusLine()->text().startsWith(QStringLiteral("Total Connection Time: ")));
    page->Clear();
    EXPECT_TRUE(page->Notice()->isVisible());
    page->Go();
    EXPECT_FALSE(page->Notice()->isVisible());
    ASSERT_TRUE(lp::test::WaitIdle(*page));
}

// The user name is a setting; the password never reaches the settings file, and one found there in clear
// (written by hand or by another program) is taken and removed from it.
TEST_F(ThroughputPage, PasswordNeverInTheSettingsFile) {
    settings.Get().settings.WriteString(kSection, QStringLiteral("Password"), QStringLiteral("old-secret"));
    auto page = MakePage();
    EXPECT_EQ(page->PasswordBox()->text(), QStringLiteral("old-secret"));
    EXPECT_EQ(page->PasswordBox()->echoMode(), QLineEdit::Password);
    page->UserBox()->setText(QStringLiteral("ann"));
    page->PasswordBox()->setText(QStringLiteral("new-secret"));
    page->SaveSettings();

    const QString file = FileText(settings.Get().settings);
    EXPECT_TRUE(file.contains(QStringLiteral("User=ann"))) << file.toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral("secret"))) << file.toStdString();
    EXPECT_FALSE(FileText(settings.Get().profile).contains(QStringLiteral("secret")));
    page.reset();
    EXPECT_EQ(MakePage()->UserBox()->text(), QStringLiteral("ann"));
}

// "Prefer IPv6" takes a name with both families to its IPv6 address, and left off to its IPv4 one: two
// servers, one of each family, tell by the size of what they serve. In the resolver sandbox, entered last
// in this binary: the servers of the tests above stay behind in the machine's namespace.
TEST_F(ThroughputPage, PreferIpv6ReachesTheIpv6AddressOfANameWithBoth) {
    LP_SKIP_UNLESS_ROOT();
    ASSERT_TRUE(lp::test::ResolverSandbox::Enter());
    // Not ::1 for the name: glibc answers an IPv4 query for a name the hosts file gives ::1 with 127.0.0.1.
    const std::vector<std::string> add{"ip", "addr", "add", "2001:db8::16/128", "dev", "lo", "nodad"};
    const lp::test::CommandResult added = lp::test::RunCommand(add);
    ASSERT_TRUE(added.Succeeded() || added.output.find("exists") != std::string::npos) << added.Describe(add);
    ASSERT_TRUE(lp::test::ResolverSandbox::SetHosts("127.0.16.9 both.lp.test\n2001:db8::16 both.lp.test\n"));
    lp::test::WebServer four("127.0.16.9", 8080);
    lp::test::WebServer six("::", 8080);  // 2001:db8::16 and ::1
    ASSERT_TRUE(four.Put("index.html", std::string(400, '4')) &&
                six.Put("index.html", std::string(600, '6')));
    ASSERT_TRUE(four.Start());
    ASSERT_TRUE(six.Start());

    auto page = MakePage();
    auto* prefer = page->findChild<QCheckBox*>();
    ASSERT_NE(prefer, nullptr);
    EXPECT_EQ(prefer->text(), QStringLiteral("Prefer IPv6"));
    EXPECT_FALSE(prefer->isChecked());
    const struct {
        bool preferV6;
        const char* size;
    } runs[] = {{false, "400 bytes"}, {true, "600 bytes"}};
    for (const auto& [preferV6, size] : runs) {
        prefer->setChecked(preferV6);
        page->UrlBox()->setEditText(QStringLiteral("http://both.lp.test:8080/index.html"));
        page->Go();
        EXPECT_FALSE(prefer->isEnabled()) << "the choice is fixed while a run goes on";
        ASSERT_TRUE(lp::test::WaitIdle(*page));
        const auto rows = page->List()->Rows();
        ASSERT_EQ(rows.size(), 1U) << page->StatusLine()->text().toStdString();
        EXPECT_EQ(rows[0][3], size) << "Prefer IPv6: " << preferV6;
        EXPECT_TRUE(prefer->isEnabled());
    }
    page->SaveSettings();
    EXPECT_TRUE(FileText(settings.Get().settings).contains(QStringLiteral("PreferIPv6=1")));

    // An address in brackets is reached as it is; the history keeps the URL as it was typed.
    page->UrlBox()->setEditText(QStringLiteral("http://[::1]:8080/index.html"));
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    ASSERT_EQ(page->List()->Rows().size(), 1U);
    EXPECT_EQ(page->UrlBox()->itemText(0), QStringLiteral("http://[::1]:8080/index.html"));
    page->UrlBox()->setEditText(QStringLiteral("http://[fe80::1%25no-such-if9]/"));
    page->Go();
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("Internet Address is Invalid.")});
}

}  // namespace
