// The HTML Test page against nginx: rows, figures, status, report, and where the password is kept.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <chrono>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/TempDir.h"
#include "support/WebServer.h"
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

}  // namespace
