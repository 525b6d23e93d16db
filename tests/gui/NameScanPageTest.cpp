// The Name Scan page: its list, field warnings, histories, a scan whose names come from the hosts file of a
// resolver sandbox, an unresolvable end, Stop during a lookup and one run per process, report text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <cstdio>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/BalloonTip.h"
#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "core/LookupPool.h"
#include "settings/HistoryCombo.h"
#include "support/DnsResponder.h"
#include "support/Environment.h"
#include "support/ResolverSandbox.h"
#include "support/StopTiming.h"
#include "tools/namescan/page/NameScanDlg.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kSilent = "127.0.10.2";  // scripted name server that never answers
constexpr const char* kHosts =
    "127.0.0.1 localhost\n127.0.10.1 one.lp.test\n127.0.10.3 three.lp.test three\n127.2.0.1 far.lp.test\n";
// Nothing listens there: an address that is not in the hosts file has no name at once.
constexpr const char* kNoServer = "nameserver 127.0.10.53\noptions timeout:1 attempts:1\n";

void CloseBalloons() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget)) {
            balloon->close();
        }
    }
}

std::unique_ptr<CNameScanDlg> OpenPage(lp::test::PageSettings& settings) {
    auto page = std::make_unique<CNameScanDlg>(settings.Get());
    page->resize(640, 420);
    page->show();
    return page;
}

class NameScanPage : public testing::Test {
protected:
    void SetUp() override { page = OpenPage(settings); }
    void TearDown() override {
        lp::test::TakeRunErrors();
        CloseBalloons();
        page.reset();
    }

    void Scan(const QString& start, const QString& end) {
        page->StartBox()->setEditText(start);
        page->EndBox()->setEditText(end);
        page->Go();
    }
    std::vector<std::vector<std::string>> Rows() const { return page->List()->Rows(); }

    lp::test::PageSettings settings;
    std::unique_ptr<CNameScanDlg> page;
};

TEST_F(NameScanPage, ColumnsFitTheirHeadingsOnPaleYellow) {
    CResultList* list = page->List();
    EXPECT_EQ(list->HeaderTexts(), (QStringList{" # ", " Host Name ", " Address"}));
    const QFontMetrics metrics(list->header()->font());
    for (int i = 0; i < 2; ++i) {
        const int needed = metrics.horizontalAdvance(list->HeaderTexts()[i]);
        EXPECT_GE(list->columnWidth(i), needed) << i;
        EXPECT_LE(list->columnWidth(i), needed + 40) << i;
    }
    EXPECT_GE(list->columnWidth(2), metrics.horizontalAdvance(QStringLiteral("255.255.255.255")))
        << "the last column takes the rest of the width";
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(255, 254, 217));
}

TEST_F(NameScanPage, AddressChecksWarnAtTheirBox) {
    const struct {
        QString start;
        QString end;
        const char* warning;
        bool atStart;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("127.0.10.1"), "Internet Address is Invalid.", true},
        {QString(), QStringLiteral("127.0.10.1"), "Internet Address is Invalid.", true},
        {QStringLiteral("127.0.10.1"), QStringLiteral(" \t"), "Internet Address is Invalid.", false},
        {QStringLiteral("127.0.10.1"), QStringLiteral("someone@"), "Internet Address required.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " / " + c.end.toStdString());
        Scan(c.start, c.end);
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QString::fromLatin1(c.warning)});
        EXPECT_EQ(page->focusWidget(), c.atStart ? page->StartBox() : page->EndBox());
        CloseBalloons();
    }
    EXPECT_EQ(page->StartBox()->Entries(), QStringList{QStringLiteral("127.0.10.1")})
        << "a good start goes into its history before the end is checked";
    EXPECT_TRUE(page->EndBox()->Entries().isEmpty());
}

TEST_F(NameScanPage, ARangeAboveTheLimitIsRefusedBeforeAnythingRuns) {
    Scan(QStringLiteral("127.0.0.0"), QStringLiteral("127.1.0.0"));
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(),
              QStringList{QStringLiteral("Range too large: at most 65536 addresses")});
    EXPECT_EQ(page->focusWidget(), page->EndBox());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(NameScanPage, HistoriesSurviveARestart) {
    page->StartBox()->AddToHistory(QStringLiteral("127.0.10.1"));
    page->EndBox()->setEditText(QStringLiteral("127.0.10.9"));
    page->SaveSettings();
    page = OpenPage(settings);
    EXPECT_EQ(page->StartBox()->Entries(), QStringList{QStringLiteral("127.0.10.1")});
    EXPECT_EQ(page->EndBox()->Entries(), QStringList{QStringLiteral("127.0.10.9")});
    EXPECT_EQ(page->EndBox()->currentText(), QStringLiteral("127.0.10.9"));
}

// Scans through the system resolver inside the resolver sandbox (root only).
class NameScanPageRuns : public NameScanPage {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(lp::test::ResolverSandbox::Enter());
        ASSERT_TRUE(lp::test::ResolverSandbox::SetHosts(kHosts));
        ASSERT_TRUE(lp::test::ResolverSandbox::SetResolvConf(kNoServer));
        NameScanPage::SetUp();
    }
    void TearDown() override {
        NameScanPage::TearDown();
        if (lp::test::IsRoot()) {
            EXPECT_TRUE(lp::test::ResolverSandbox::SetResolvConf(kNoServer));
        }
    }

    lp::LookupPool lookups;
};

TEST_F(NameScanPageRuns, NamesInAscendingOrderAndTheReport) {
    Scan(QStringLiteral("127.0.10.4"), QStringLiteral("http://127.0.10.1/"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    const std::vector<std::vector<std::string>> rows{{" 1 ", "one.lp.test", "127.0.10.1"},
                                                     {" 2 ", "Unknown", "127.0.10.2"},
                                                     {" 3 ", "three.lp.test", "127.0.10.3"},
                                                     {" 4 ", "Unknown", "127.0.10.4"}};
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Name Scan\r\nStart Address: 127.0.10.4\r\nEnd Address: 127.0.10.1\r\n\r\n"
              " # \t Host Name \t Address\t\r\n"
              " 1 \tone.lp.test\t127.0.10.1\t\r\n 2 \tUnknown\t127.0.10.2\t\r\n"
              " 3 \tthree.lp.test\t127.0.10.3\t\r\n 4 \tUnknown\t127.0.10.4\t\r\n\r\n");
    lp::test::ExpectIdleButtons(*page);
    EXPECT_EQ(page->Progress()->format(), QStringLiteral("4/4"));
    EXPECT_EQ(page->Progress()->value(), page->Progress()->maximum());
    page->Clear();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(page->Progress()->format().isEmpty());
}

TEST_F(NameScanPageRuns, EndsWhoseNamesSpanTooManyAddressesWarnAtTheEndBox) {
    Scan(QStringLiteral("localhost"), QStringLiteral("far.lp.test"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    EXPECT_EQ(lp::test::BalloonTitles(),
              QStringList{QStringLiteral("Range too large: at most 65536 addresses")});
    EXPECT_TRUE(Rows().empty());
}

TEST_F(NameScanPageRuns, AnEndWithoutAnAddressShowsTheMessage) {
    Scan(QStringLiteral("three"), QStringLiteral("nowhere.lp.test"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(
        lp::test::TakeRunErrors(),
        QStringList{QStringLiteral("Linkprober - Name Scan | Unable to resolve Host Name or Address.")});
    EXPECT_TRUE(Rows().empty());
}

TEST_F(NameScanPageRuns, StopDuringALookupAndOneRunPerProcess) {
    lp::test::DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    ASSERT_TRUE(
        lp::test::ResolverSandbox::SetResolvConf("nameserver 127.0.10.2\noptions timeout:5 attempts:1\n"));
    Scan(QStringLiteral("127.0.10.3"), QStringLiteral("127.0.10.9"));
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));  // .3 from the hosts file, then .4 waits

    lp::test::PageSettings otherSettings;
    const std::unique_ptr<CNameScanDlg> other = OpenPage(otherSettings);
    other->StartBox()->setEditText(QStringLiteral("127.0.10.1"));
    other->EndBox()->setEditText(QStringLiteral("127.0.10.1"));
    other->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*other, 2s)) << "a second Name Scan ends at once";
    EXPECT_TRUE(other->List()->Rows().empty());
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    EXPECT_EQ(page->GetState(), CToolPage::State::Running);

    const auto elapsed = lp::test::StopAndTime(*page);
    std::printf("[ measured ] Name Scan page: Stop during a reverse lookup took %lld ms\n",
                static_cast<long long>(elapsed.count()));
    EXPECT_LT(elapsed, lp::test::kStopLatencyBound);
    // The row of the lookup Stop interrupted stays, without a name (those after it went at the same time).
    const auto rows = Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{" 1 ", "three.lp.test", "127.0.10.3"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{" 2 ", "", "127.0.10.4"}));
    lp::test::ExpectIdleButtons(*page);

    other->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*other));
    EXPECT_EQ(other->List()->Rows().size(), 1u) << "the run flag was released";
}

}  // namespace
