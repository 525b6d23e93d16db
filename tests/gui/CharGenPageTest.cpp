// The Character Generator page against xinetd's chargen service at full loopback speed and against
// scripted servers: figures that agree with each other, a window that keeps responding, the three chunks
// of text, Stop, failures, Clear and the report text.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iostream>
#include <thread>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"
#include "tools/chargen/page/CharGenDlg.h"

namespace {

using namespace std::chrono_literals;
using lp::test::StallMeter;
using lp::test::Step;

constexpr const char* kXinetdAddress = "127.0.14.1";
constexpr const char* kScriptedAddress = "127.0.14.2";
constexpr const char* kNobodyAddress = "127.0.14.3";  // nothing listens there
constexpr std::uint16_t kPort = lp::chargen::kPort;

// The figures as the labels show them.
lp::chargen::Figures ShownFigures(const CCharGenDlg& page) {
    const lp::chargen::FigureTexts texts = page.ShownFigures();
    lp::chargen::Figures figures;
    figures.totalBytes = std::stoull(texts.total);
    const auto point = texts.time.find('.');
    figures.elapsedMs =
        std::stoull(texts.time.substr(0, point)) * 1000 + std::stoull(texts.time.substr(point + 1, 3));
    figures.averageRate = std::stoull(texts.average);
    figures.highestRate = std::stoull(texts.highest);
    figures.lowestRate = std::stoull(texts.lowest);
    return figures;
}

class CharGenPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (lp::test::IsRoot() && lp::test::IsExecutable(lp::test::XinetdServer::kProgram)) {
            xinetd = std::make_unique<lp::test::XinetdServer>(kXinetdAddress);
            xinetdStarted = xinetd->Start(
                {lp::test::XinetdService::Internal("chargen", lp::test::Transport::Tcp, kPort)});
        }
    }
    static void TearDownTestSuite() { xinetd.reset(); }

    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();  // port 19
        page = std::make_unique<CCharGenDlg>(settings.Get());
        page->resize(700, 400);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void GoTo(const QString& target) {
        page->AddressBox()->setEditText(target);
        page->Go();
    }
    QString Result() const { return page->ResultTextControl()->toPlainText(); }
    void RunAtFullSpeed(const char* address);
    void ExpectCleared() const {
        const lp::chargen::FigureTexts shown = page->ShownFigures();
        EXPECT_EQ(shown.total, "0 Bytes");
        EXPECT_EQ(shown.time, "0.0 sec");
        EXPECT_EQ(shown.average, "0 bps");
        EXPECT_EQ(shown.highest, "0 bps");
        EXPECT_EQ(shown.lowest, "0 bps");
    }

    static std::unique_ptr<lp::test::XinetdServer> xinetd;
    static testing::AssertionResult xinetdStarted;
    lp::test::PageSettings settings;
    std::unique_ptr<CCharGenDlg> page;
};

std::unique_ptr<lp::test::XinetdServer> CharGenPage::xinetd;
testing::AssertionResult CharGenPage::xinetdStarted = testing::AssertionFailure() << "xinetd was not started";

// RFC 864's pattern: lines of 72 printable characters, each starting one later than the one before; 95
// lines make a whole cycle, so a buffer of whole cycles sent over and over is an endless chargen stream.
// It starts at "!", as xinetd's does.
std::string ChargenCycles(int cycles) {
    std::string cycle;
    for (int line = 0; line < 95; ++line) {
        for (int column = 0; column < 72; ++column) {
            cycle += static_cast<char>(' ' + (line + column + 1) % 95);
        }
        cycle += "\r\n";
    }
    std::string buffer;
    for (int i = 0; i < cycles; ++i) {
        buffer += cycle;
    }
    return buffer;
}

// Three seconds at full speed against the service at address: the window keeps responding, the figures
// agree with each other, and the first receive's text is the start of the stream.
void CharGenPage::RunAtFullSpeed(const char* address) {
    GoTo(QString::fromLatin1(address));
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    qint64 stallMs = 0;
    {
        StallMeter meter;
        lp::test::WaitUntil([] { return false; }, 3s);
        stallMs = meter.LongestMs();
    }
    const auto stop = lp::test::StopAndTime(*page);
    lp::test::ExpectIdleButtons(*page);
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    EXPECT_TRUE(page->StatusText().isEmpty());

    const lp::chargen::Figures figures = ShownFigures(*page);
    EXPECT_EQ(figures.averageRate, lp::chargen::BytesPerSecond(figures.totalBytes, figures.elapsedMs));
    EXPECT_LE(figures.lowestRate, figures.averageRate);
    EXPECT_GE(figures.highestRate, figures.averageRate);
    EXPECT_GT(figures.elapsedMs, 2500u);
    std::cout << "[ measured ] " << figures.totalBytes << " bytes in " << figures.elapsedMs
              << " ms = " << figures.averageRate / 1e6 << " MB/s; longest event-loop stall " << stallMs
              << " ms; Stop took " << stop.count() << " ms\n";
    EXPECT_LT(stallMs, 1000) << "the window stopped responding";
    EXPECT_LT(stop, lp::test::kStopLatencyBound);

    // Three receives, each shown as at most its first 512 octets, CR LF shown as line breaks.
    const QStringList lines = Result().split(QLatin1Char('\n'));
    EXPECT_LE(Result().size(), 3 * 512);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral("!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefgh"));
    EXPECT_EQ(lines[1], lines[0].mid(1) + QLatin1Char('i'));

    const lp::chargen::FigureTexts shown = page->ShownFigures();
    EXPECT_EQ(lp::test::ReportOf(*page),
              lp::chargen::Report(address, shown,
                                  Result().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString()));
}

TEST_F(CharGenPage, FullSpeedRunKeepsTheWindowRespondingAndItsFiguresAgree) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    RunAtFullSpeed(kXinetdAddress);
}

// A server that writes a prepared buffer over and over is faster than xinetd's: the page's receives, not
// the server, set the rate. The benchmark reads the same server beside the page.
TEST_F(CharGenPage, FloodingServerAtFullSpeedKeepsTheWindowResponding) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::FloodUntilClosed(ChargenCycles(37))}}, kPort);
    ASSERT_TRUE(server.Start());
    RunAtFullSpeed(kScriptedAddress);
}

TEST_F(CharGenPage, TargetChecks) {
    GoTo(QString());
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_EQ(lp::test::BalloonTitles(), QStringList{QStringLiteral("A target computer is required")});

    // Blanks are not empty, and reduce to nothing: Go ends without a word.
    GoTo(QStringLiteral("   "));
    EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
    EXPECT_TRUE(page->AddressBox()->Entries().isEmpty());
}

TEST_F(CharGenPage, RefusedConnectionSaysSoAndLeavesTheFiguresCleared) {
    page->ResultTextControl()->setPlainText(QStringLiteral("old text"));
    GoTo(QString::fromLatin1(kNobodyAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(
        lp::test::TakeRunErrors(),
        QStringList{QStringLiteral("Linkprober - Character Generator | Unable to connect to: 127.0.14.3")});
    ExpectCleared();
    EXPECT_TRUE(Result().isEmpty());
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(CharGenPage, AServerThatClosesAtOnceEndsTheRunQuietly) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Close()}}, kPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ExpectCleared();
}

TEST_F(CharGenPage, StopEndsASilentServersRunAtOnce) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));
    std::this_thread::sleep_for(50ms);
    const auto took = lp::test::StopAndTime(*page);
    std::cout << "[ measured ] Stop in a silent receive took " << took.count() << " ms\n";
    EXPECT_LT(took, lp::test::kStopLatencyBound);
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    ExpectCleared();
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(CharGenPage, ASlowServersFiguresAndTimeAndOnlyThreeChunks) {
    lp::test::ScriptedServer server(kScriptedAddress,
                                    {{Step::Send("one\r\n"), Step::Sleep(1100ms), Step::Send("two\r\n"),
                                      Step::Sleep(50ms), Step::Send(std::string("thr\0ee\r\n", 8)),
                                      Step::Sleep(50ms), Step::Send("four\r\n"), Step::Close()}},
                                    kPort);
    ASSERT_TRUE(server.Start());
    page->ResultTextControl()->setPlainText(QStringLiteral("from an earlier run"));
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(Result(), QStringLiteral("one\ntwo\nthr"));
    const lp::chargen::FigureTexts shown = page->ShownFigures();
    EXPECT_EQ(shown.total, "24 bytes");
    EXPECT_TRUE(
        QString::fromStdString(shown.time).contains(QRegularExpression(QStringLiteral("^1\\.\\d{3} sec$"))))
        << shown.time;
    const lp::chargen::Figures figures = ShownFigures(*page);
    EXPECT_EQ(figures.averageRate, lp::chargen::BytesPerSecond(24, figures.elapsedMs));
    EXPECT_GT(figures.highestRate, figures.lowestRate)
        << "the first receive came at once, the rest a second later";
}

TEST_F(CharGenPage, ClearSetsTheClearedTexts) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send("data"), Step::Close()}}, kPort);
    ASSERT_TRUE(server.Start());
    GoTo(QString::fromLatin1(kScriptedAddress));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    ASSERT_EQ(page->ShownFigures().total, "4 bytes");
    page->Clear();
    ExpectCleared();
    EXPECT_TRUE(Result().isEmpty());
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Character Generator\r\nInternet Address: 127.0.14.2\r\nTotal: 0 Bytes\r\nTime: 0.0 sec\r\n"
              "Avg: 0 bps\r\nMax: 0 bps\r\nMin: 0 bps\r\n\r\n\r\n");
}

}  // namespace
