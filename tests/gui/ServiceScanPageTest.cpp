// The Service Scan page against scripted servers: its fields as first shown, the address warnings, a run
// whose row, status box and report come from a mail server refusing at its greeting, and Stop while a
// probe waits for a greeting that never comes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ValueLabel.h"
#include "settings/HistoryCombo.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "tools/servicescan/engine/ServiceScanReport.h"
#include "tools/servicescan/page/ServiceScanDlg.h"

namespace {

using lp::test::Step;

constexpr const char* kRefusing = "127.0.13.1";
constexpr const char* kSilent = "127.0.13.2";

class ServiceScanPage : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<CServiceScanDlg>(settings.Get());
        page->resize(800, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Scan(const QString& start, const QString& end, int port) {
        page->StartBox()->setEditText(start);
        page->EndBox()->setEditText(end);
        page->PortField()->setValue(port);
        page->Go();
    }

    lp::test::PageSettings settings;
    std::unique_ptr<CServiceScanDlg> page;
};

TEST_F(ServiceScanPage, FirstStartOffersEveryServiceAndTheDefaults) {
    EXPECT_EQ(page->ServiceList()->currentText(), QStringLiteral("Check All..."));
    EXPECT_EQ(page->ServiceList()->count(), 5);
    EXPECT_EQ(page->PortField()->value(), 80);
    EXPECT_EQ(page->ParallelField()->value(), 16);
    EXPECT_FALSE(page->LookupBox()->isChecked());
    EXPECT_EQ(page->List()->HeaderTexts(),
              (QStringList{QStringLiteral(" Address"), QStringLiteral(" Host Name "),
                           QStringLiteral("Service"), QStringLiteral("Log...")}));
}

TEST_F(ServiceScanPage, AnAddressThatIsNoneWarnsAndStartsNothing) {
    const struct {
        const char* start;
        const char* end;
        const char* warning;
    } cases[] = {
        {"   ", "", "Internet Address is Invalid."},
        {"http://", "", "Internet Address required."},
        {"127.0.13.1", "  ", "Internet Address is Invalid."},
        {"127.0.13.1", "127.1.13.1", "Range too large: at most 65536 addresses"},
    };
    for (const auto& c : cases) {
        Scan(QString::fromLatin1(c.start), QString::fromLatin1(c.end), 25);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle) << c.start;
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QString::fromLatin1(c.warning)}) << c.start;
    }
}

TEST_F(ServiceScanPage, ARunListsTheServiceShowsItsLastProbeAndReportsWhatTheListHolds) {
    lp::test::ScriptedServer refusing(kRefusing, {{Step::Send("554 no mail here\r\n")}});
    ASSERT_TRUE(refusing.Start());
    Scan(QString::fromLatin1(kRefusing), QString(), refusing.Port());
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    lp::test::ExpectIdleButtons(*page);
    const std::vector<lp::ListRow> rows = page->List()->Rows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0], (lp::ListRow{" 127.0.13.1 ", "", "SMTP", "554 no mail here\\x0d\\x0a"}));
    EXPECT_EQ(page->StatusBox()->text(),
              QStringLiteral("Checking: 127.0.13.1 for: Echo on port: %1").arg(refusing.Port()));
    EXPECT_EQ(lp::test::ReportOf(*page),
              lp::servicescan::Report({kRefusing, kRefusing, std::to_string(refusing.Port())}, rows));
    EXPECT_TRUE(lp::test::ReportOf(*page).starts_with("Service Scan\r\nStart Address: 127.0.13.1\r\n"));
    EXPECT_EQ(page->Progress()->format(), QStringLiteral("1/1"));
}

TEST_F(ServiceScanPage, StopEndsAProbeWaitingForAGreeting) {
    lp::test::ScriptedServer silent(kSilent, {{Step::Silent()}});
    ASSERT_TRUE(silent.Start());
    Scan(QString::fromLatin1(kSilent), QString(), silent.Port());
    ASSERT_TRUE(lp::test::WaitUntil([&] { return silent.Accepted() >= 1 && silent.ClientHasRead(0); }));
    EXPECT_LT(lp::test::StopAndTime(*page), lp::test::kStopLatencyBound);
    EXPECT_TRUE(page->List()->Rows().empty());
    lp::test::ExpectIdleButtons(*page);
}

}  // namespace
