// The Email Verify page: its settings and histories, field warnings, a run against nsd and aiosmtpd in a
// resolver sandbox, the report text, and Stop while a mail server is silent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include "GuiEnvironment.h"
#include "MailServers.h"
#include "PageDriver.h"
#include "controls/BalloonTip.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/emailverify/page/EmailVerifyDlg.h"

namespace {

using lp::test::MailServers;

[[maybe_unused]] const auto* const g_servers = testing::AddGlobalTestEnvironment(new MailServers());

void CloseBalloons() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget)) {
            balloon->close();
        }
    }
}

class EmailVerifyPage : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED("/usr/sbin/nsd");
        ASSERT_TRUE(MailServers::Ready());
        ASSERT_TRUE(dir.Write("resolv.conf", "# no name servers\n"));
        Open();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        CloseBalloons();
        page.reset();
    }

    void Open() {
        page.reset();
        page = std::make_unique<CEmailVerifyDlg>(
            settings.Get(), nullptr,
            lp::DnsPaths{dir.File("resolv.conf"), dir.File("none"), dir.File("none")});
        page->resize(760, 460);
        page->show();
    }

    void Verify(const QString& address,
                const QString& server = QString::fromLatin1(MailServers::kNameServer)) {
        page->AddressBox()->setEditText(address);
        page->ServerBox()->setEditText(server);
        page->Go();
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }

    lp::test::TempDir dir;
    lp::test::PageSettings settings;
    std::unique_ptr<CEmailVerifyDlg> page;
};

TEST_F(EmailVerifyPage, SettingsAndHistoriesSurviveARestart) {
    EXPECT_FALSE(page->VerboseBox()->isChecked());
    EXPECT_FALSE(page->UseVrfyBox()->isChecked());
    EXPECT_FALSE(page->PreferV6Box()->isChecked());
    EXPECT_EQ(page->PreferV6Box()->text(), QStringLiteral("Prefer IPv6"));
    EXPECT_EQ(page->ServerBox()->count(), 0) << "the name server box offers nothing of its own";
    page->VerboseBox()->setChecked(true);
    page->UseVrfyBox()->setChecked(true);
    page->PreferV6Box()->setChecked(true);
    for (int i = 0; i < 15; ++i) {
        page->ServerBox()->AddToHistory(QStringLiteral("ns%1.mail.test").arg(i));
    }
    page->AddressBox()->AddToHistory(QStringLiteral("ann@two.mail.test"));
    page->SaveSettings();
    for (const char* key : {"Verbose", "UseVrfy", "PreferIPv6"}) {
        std::int32_t stored = -1;
        EXPECT_TRUE(settings.Get().settings.ReadNumber(QStringLiteral("EMailVerify"),
                                                       QString::fromLatin1(key), stored));
        EXPECT_EQ(stored, 1) << key;
    }

    Open();
    EXPECT_TRUE(page->VerboseBox()->isChecked());
    EXPECT_TRUE(page->UseVrfyBox()->isChecked());
    EXPECT_TRUE(page->PreferV6Box()->isChecked());
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QStringLiteral("ann@two.mail.test")});
    EXPECT_EQ(page->ServerBox()->count(), 15) << "more than the 10 a box reads before its page's limit";
    EXPECT_EQ(page->ServerBox()->currentText(), QStringLiteral("ns14.mail.test"));
}

TEST_F(EmailVerifyPage, FieldChecksWarnAndStartNothing) {
    const QString nameServer = QString::fromLatin1(MailServers::kNameServer);
    const struct {
        QString address;
        QString server;
        const char* warning;
    } cases[] = {
        {QString(), nameServer, "Email address required"},
        {QStringLiteral("   "), nameServer, "Email address required"},
        {QStringLiteral("ann smith@two.mail.test"), nameServer, "Email address is invalid"},
        {QStringLiteral("ann@two@mail.test"), nameServer, "Email address is invalid"},
        {QStringLiteral("ann@two.mail.test"), QString(), "DNS Server Address required."},
        {QStringLiteral("ann@two.mail.test"), QStringLiteral("   "), "DNS Server Address is invalid."},
    };
    for (const auto& c : cases) {
        Verify(c.address, c.server);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QString::fromLatin1(c.warning)})
            << c.address.toStdString() << " / " << c.server.toStdString();
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        CloseBalloons();
    }
    EXPECT_EQ(page->AddressBox()->Entries(), QStringList{QStringLiteral("ann@two.mail.test")})
        << "only a valid address goes into the history";
    EXPECT_EQ(Result(), QString());
}

TEST_F(EmailVerifyPage, ARunWritesItsTextAsItGoesAndTheReportCarriesIt) {
    Verify(QStringLiteral("Ann <ann@two.mail.test>"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const std::string text =
        "Verifying email address: Ann <ann@two.mail.test>\r\n\r\n"
        "Found 2 mail exchange servers for the domain: two.mail.test:\r\n\r\n"
        "Begining verification attempt 1\r\n"
        "Connecting to Mail Server mx1.two.mail.test at IP: 127.0.108.11\r\n"
        "\r\n\tTest passed: Email address: Ann <ann@two.mail.test> verified!\r\n\r\n"
        "Begining verification attempt 2\r\n"
        "Connecting to Mail Server mx1.two.mail.test at IP: 127.0.108.12\r\n"
        "Can not connect to Mail Server: mx1.two.mail.test\r\n\r\n";
    EXPECT_EQ(
        lp::test::ReportOf(*page),
        "eMail Verify\r\nName Server: " + std::string(MailServers::kNameServer) + "\r\n\r\n" + text + "\r\n");
    lp::test::ExpectIdleButtons(*page);
    page->Clear();
    EXPECT_EQ(Result(), QString());
}

// The status line gives the verdict whether the transcript shows the dialogue or not.
TEST_F(EmailVerifyPage, TheStatusLineSaysTheOutcomeInBothModes) {
    const struct {
        const char* address;
        const char* status;
    } cases[] = {
        {"ann@two.mail.test", "Verified by mx1.two.mail.test"},
        {"bob@two.mail.test",
         "Not verified: RCPT TO answered 550 5.1.1 <bob@two.mail.test>: Recipient address rejected: User "
         "unknown"},
        // No scripted server listens at quit.mail.test's mail host in this test.
        {"ann@quit.mail.test", "No mail server could be reached"},
        {"ann@plain.mail.test",
         "Unable to obtain a MX record for domain: plain.mail.test. The domain may not exist."},
    };
    for (const bool verbose : {false, true}) {
        page->VerboseBox()->setChecked(verbose);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.address) + (verbose ? " verbose" : " brief"));
            Verify(QString::fromLatin1(c.address));
            ASSERT_TRUE(lp::test::WaitIdle(*page));
            EXPECT_EQ(page->StatusText().toStdString(), c.status) << Result().toStdString();
        }
    }
}

// A refusal's text on the status line is the server's, made safe: one line, no control character raw.
TEST_F(EmailVerifyPage, AHostileRefusalIsShownSafelyOnTheStatusLine) {
    using lp::test::Step;
    lp::test::ScriptedServer server(
        MailServers::ScriptedHost("hostile"),
        {{Step::Send("220 ready\r\n"), Step::ExpectLine(), Step::Send("250 hello\r\n"), Step::ExpectLine(),
          Step::Send("250 Ok\r\n"), Step::ExpectLine(), Step::Send("550-" + lp::test::HostileLine()),
          Step::Send("550 gone\r\n"), Step::ExpectLine(), Step::Send("221 Bye\r\n")}},
        25);
    ASSERT_TRUE(server.Start());
    Verify(QStringLiteral("ann@hostile.mail.test"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const std::string status = page->StatusText().toStdString();
    EXPECT_TRUE(status.starts_with("Not verified: RCPT TO answered 550 esc \\x1b[2J")) << status;
    EXPECT_NE(status.find(" cr\\x0dnul \\x00 latin " + lp::test::HostileLatin1AsUtf8() + " end gone"),
              std::string::npos)
        << status;
    EXPECT_EQ(lp::test::FirstRawControl(status), "") << status;
    EXPECT_EQ(status.find('\n'), std::string::npos) << status;
}

// The Name Server gives no answer and the configured one does: the status and the report say which answered.
TEST_F(EmailVerifyPage, TheNameServerThatAnsweredInsteadIsNamed) {
    ASSERT_TRUE(dir.Write("resolv.conf", std::string("nameserver ") + MailServers::kNameServer + "\n"));
    Verify(QStringLiteral("ann@two.mail.test"), QString::fromLatin1(MailServers::kNoNameServer));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    const std::string answered = MailServers::kNameServer;
    const std::string silent = MailServers::kNoNameServer;
    EXPECT_EQ(page->StatusText().toStdString(), "Verified by mx1.two.mail.test (name server " + answered +
                                                    " answered in place of " + silent + ")");
    EXPECT_TRUE(lp::test::ReportOf(*page).starts_with("eMail Verify\r\nName Server: " + answered + " (" +
                                                      silent +
                                                      " gave no answer)\r\n\r\nVerifying email address: "))
        << lp::test::ReportOf(*page);

    // The Name Server that answers itself is named as typed.
    Verify(QStringLiteral("ann@two.mail.test"), QString::fromLatin1(MailServers::kNameServer));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(page->StatusText().toStdString(), "Verified by mx1.two.mail.test");
    EXPECT_TRUE(
        lp::test::ReportOf(*page).starts_with("eMail Verify\r\nName Server: " + answered + "\r\n\r\n"));
}

// A mail host with both families is reached over IPv4 first, or over IPv6 first under "Prefer IPv6",
// which stays fixed while the run goes on; its address is shown in the RFC 5952 form.
TEST_F(EmailVerifyPage, PreferIpv6OrdersTheMailHostsAddresses) {
    const auto connections = [this] {
        const QString text = Result();
        QStringList found;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Connecting to Mail Server "))) {
                found.push_back(line.section(QStringLiteral("at IP: "), 1));
            }
        }
        return found;
    };
    Verify(QStringLiteral("ann@both.mail.test"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(connections(), (QStringList{QStringLiteral("127.0.108.11"), QStringLiteral("::1"),
                                          QStringLiteral("127.0.108.11")}))
        << Result().toStdString();

    page->PreferV6Box()->setChecked(true);
    Verify(QStringLiteral("ann@six.mail.test"));
    EXPECT_FALSE(page->PreferV6Box()->isEnabled());
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(page->PreferV6Box()->isEnabled());
    EXPECT_EQ(connections(), QStringList{QStringLiteral("2001:db8::25")}) << Result().toStdString();
    Verify(QStringLiteral("ann@both.mail.test"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(connections(),
              (QStringList{QStringLiteral("::1"), QStringLiteral("127.0.108.11"), QStringLiteral("::1")}))
        << Result().toStdString();
}

TEST_F(EmailVerifyPage, StopEndsTheRunWhileAMailServerIsSilent) {
    lp::test::ScriptedServer server(MailServers::ScriptedHost("silent"), {{lp::test::Step::Silent()}}, 25);
    ASSERT_TRUE(server.Start());
    page->VerboseBox()->setChecked(true);
    Verify(QStringLiteral("ann@silent.mail.test"));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1 && server.ClientHasRead(0); }));
    EXPECT_LT(lp::test::StopAndTime(*page), lp::test::kStopLatencyBound);
    lp::test::ExpectIdleButtons(*page);
    EXPECT_TRUE(Result().endsWith(QStringLiteral("Connecting to Mail Server mxsilent.mail.test at IP: ") +
                                  QString::fromStdString(MailServers::ScriptedHost("silent")) + "\n"))
        << Result().toStdString();
}

}  // namespace
