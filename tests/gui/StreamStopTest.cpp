// Every page that connects a stream, stopped while its connect hangs: the run ends quietly (no message
// box, no error text in its fields or report, an empty status line), and Go starts again at once.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <functional>
#include <memory>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "tools/chargen/page/CharGenDlg.h"
#include "tools/daytime/page/DaytimeDlg.h"
#include "tools/echoplus/page/EchoPlusDlg.h"
#include "tools/finger/page/FingerDlg.h"
#include "tools/qotd/page/QotdDlg.h"
#include "tools/time/page/TimeDlg.h"
#include "tools/whois/page/WhoisDlg.h"

namespace {

constexpr const char* kStalledAddress = "127.0.31.1";

struct StreamPage {
    const char* name;
    std::uint16_t port;
    // Makes the page and fills its fields so that Go connects to kStalledAddress at port.
    std::function<std::unique_ptr<CToolPage>(AppSettings&)> make;
};

template <class Page>
std::unique_ptr<CToolPage> Make(AppSettings& settings, const std::function<void(Page&)>& fill) {
    auto page = std::make_unique<Page>(settings);
    fill(*page);
    return page;
}

const QString kAddress = QString::fromLatin1(kStalledAddress);

const std::vector<StreamPage> kPages{
    {"Whois", 43,
     [](AppSettings& s) {
         return Make<CWhoisDlg>(s, [](CWhoisDlg& p) {
             p.QueryBox()->setEditText(QStringLiteral("example"));
             p.ServerBox()->setEditText(kAddress);
         });
     }},
    {"Finger", 79,
     [](AppSettings& s) {
         return Make<CFingerDlg>(
             s, [](CFingerDlg& p) { p.QueryBox()->setEditText(QStringLiteral("someone@") + kAddress); });
     }},
    {"Quote of the Day", 17,
     [](AppSettings& s) {
         return Make<CQotdDlg>(s, [](CQotdDlg& p) { p.AddressBox()->setEditText(kAddress); });
     }},
    {"Daytime", 13,
     [](AppSettings& s) {
         return Make<CDaytimeDlg>(s, [](CDaytimeDlg& p) {
             p.TransportButton(lp::daytime::Transport::Tcp)->setChecked(true);
             p.ServerBox()->setEditText(kAddress);
         });
     }},
    {"Time", 37,
     [](AppSettings& s) {
         return Make<CTimeDlg>(s, [](CTimeDlg& p) {
             p.ProtocolButton(lp::time::Protocol::TcpTime)->setChecked(true);
             p.ServerBox()->setEditText(kAddress);
         });
     }},
    {"Character Generator", 19,
     [](AppSettings& s) {
         return Make<CCharGenDlg>(s, [](CCharGenDlg& p) { p.AddressBox()->setEditText(kAddress); });
     }},
    {"Echo Plus", 7,
     [](AppSettings& s) {
         return Make<CEchoPlusDlg>(s, [](CEchoPlusDlg& p) {
             p.EchoChoice()->setChecked(true);
             p.TcpChoice()->setChecked(true);
             p.ServerBox()->setEditText(kAddress);
         });
     }},
};

TEST(StreamPages, StopDuringTheConnectEndsQuietlyAndGoWorksAgainAtOnce) {
    LP_SKIP_UNLESS_ROOT();  // the services' ports are below 1024
    for (const StreamPage& entry : kPages) {
        SCOPED_TRACE(entry.name);
        lp::test::StalledListener stalled(kStalledAddress, entry.port);
        ASSERT_TRUE(stalled.Start());
        lp::test::PageSettings settings;
        const std::unique_ptr<CToolPage> page = entry.make(settings.Get());
        page->resize(800, 500);
        page->show();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first Go" : "Go again after the Stop");
            page->Go();
            ASSERT_EQ(page->GetState(), CToolPage::State::Running);
            ASSERT_TRUE(lp::test::WaitUntil([&] { return stalled.HangingConnects() == 1; }));
            EXPECT_LT(lp::test::StopAndTime(*page), lp::test::kStopLatencyBound);
            // Whatever the worker still had on its way has arrived by now.
            lp::test::WaitUntil([] { return false; }, std::chrono::milliseconds(100));
            EXPECT_EQ(lp::test::TakeRunErrors(), QStringList());
            EXPECT_EQ(page->StatusText(), QString());
            EXPECT_EQ(lp::test::ReportOf(*page).find("Unable"), std::string::npos)
                << lp::test::ReportOf(*page);
            lp::test::ExpectIdleButtons(*page);
        }
    }
}

}  // namespace
