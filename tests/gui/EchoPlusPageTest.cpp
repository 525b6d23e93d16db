// The Echo Plus page against xinetd's echo service over TCP and UDP and against scripted servers that
// record what they get, answer in pieces, close, flood or never read: the three send modes, line ends,
// the hexadecimal view, the letter generator and its Stop, paste refused, failures, settings and report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <iostream>
#include <thread>

#include "GuiEnvironment.h"
#include "PageDriver.h"
#include "controls/LongLines.h"
#include "controls/ResultText.h"
#include "settings/HistoryCombo.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/echoplus/engine/ReceivedFormat.h"
#include "tools/echoplus/page/EchoPlusDlg.h"
#include "tools/echoplus/page/EchoSendEdit.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kXinetdAddress = "127.0.7.1";
constexpr const char* kScriptedAddress = "127.0.7.2";
constexpr const char* kNobodyAddress = "127.0.7.3";  // nothing listens there
constexpr std::uint16_t kEcho = 7;
constexpr std::uint16_t kOtherPort = 4007;

enum class Mode { Enter, EachCharacter, AutoGenerate };

struct Session {
    const char* server = kXinetdAddress;
    std::uint16_t port = kEcho;  // 7 chooses "Echo", any other "Port Test:"
    bool udp = false;
    Mode mode = Mode::Enter;
    bool crlf = false;
    bool hex = false;
    int enterAt = 0;  // "Send Enter at" N, 0 unticked
};

QString Shown(const std::string& crlfText) {
    return QString::fromStdString(crlfText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class EchoPlusPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (lp::test::IsRoot() && lp::test::IsExecutable(lp::test::XinetdServer::kProgram)) {
            xinetd = std::make_unique<lp::test::XinetdServer>(kXinetdAddress);
            xinetdStarted =
                xinetd->Start({lp::test::XinetdService::Internal("echo", lp::test::Transport::Tcp, kEcho),
                               lp::test::XinetdService::Internal("echo", lp::test::Transport::Udp, kEcho)});
        }
    }
    static void TearDownTestSuite() { xinetd.reset(); }

    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();  // port 7
        page = std::make_unique<CEchoPlusDlg>(settings.Get());
        page->resize(900, 600);
        page->show();
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        page.reset();
    }

    void Choose(const Session& s) {
        (s.port == kEcho ? page->EchoChoice() : page->PortChoice())->setChecked(true);
        page->PortField()->setText(QString::number(s.port));
        (s.udp ? page->UdpChoice() : page->TcpChoice())->setChecked(true);
        (s.mode == Mode::Enter           ? page->EnterChoice()
         : s.mode == Mode::EachCharacter ? page->EachCharacterChoice()
                                         : page->AutoGenerateChoice())
            ->setChecked(true);
        (s.crlf ? page->CrLfChoice() : page->LfChoice())->setChecked(true);
        page->ShowAsHex()->setChecked(s.hex);
        page->SendEnterAt()->setChecked(s.enterAt > 0);
        page->EnterEvery()->setValue(std::max(s.enterAt, 1));
        page->ServerBox()->setEditText(QString::fromLatin1(s.server));
    }
    // Go, and wait until the session is connected.
    bool Open(const Session& s) {
        Choose(s);
        page->Go();
        return lp::test::WaitUntil([this] { return page->IsConnected(); }, 5s);
    }
    // delayMs between keys: xinetd's UDP echo drops datagrams that come back to back.
    void Type(const QString& text, int delayMs = -1) {
        QTest::keyClicks(page->SendField(), text, Qt::NoModifier, delayMs);
    }
    void Enter() { QTest::keyClick(page->SendField(), Qt::Key_Return); }
    QString Received() const { return page->ReceivedField()->toPlainText(); }
    QString Sent() const { return page->SendField()->toPlainText(); }
    bool WaitReceived(const QString& text, std::chrono::milliseconds limit = 5s) {
        return lp::test::WaitUntil([&] { return Received() == text; }, limit);
    }

    static std::unique_ptr<lp::test::XinetdServer> xinetd;
    static testing::AssertionResult xinetdStarted;
    lp::test::PageSettings settings;
    std::unique_ptr<CEchoPlusDlg> page;
};

std::unique_ptr<lp::test::XinetdServer> EchoPlusPage::xinetd;
testing::AssertionResult EchoPlusPage::xinetdStarted = testing::AssertionFailure()
                                                       << "xinetd was not started";

#define REQUIRE_XINETD()                                        \
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram); \
    ASSERT_TRUE(xinetdStarted)

TEST_F(EchoPlusPage, TcpLineModeWithCrLfSendsTheLineOnEnter) {
    lp::test::ScriptedServer server(
        kScriptedAddress, {{Step::ExpectLine(), Step::Send("got it\r\n"), Step::Silent()}}, kOtherPort);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Open({kScriptedAddress, kOtherPort, false, Mode::Enter, true}));
    EXPECT_FALSE(page->ServerBox()->isEnabled());
    EXPECT_FALSE(page->CrLfChoice()->isEnabled());
    Type(QStringLiteral("abc"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Received(0), "") << "nothing goes before Enter";
    Enter();
    ASSERT_TRUE(WaitReceived(QStringLiteral("got it\n")));
    EXPECT_EQ(server.Received(0), "abc\r\n");
    EXPECT_EQ(Sent(), QStringLiteral("abc\n"));
    EXPECT_EQ(lp::test::ReportOf(*page),
              "Echo Plus\r\nEcho Server: 127.0.7.2\r\n\r\nSend:\r\nabc\r\n\r\n\r\n"
              "Recieved:\r\ngot it\r\n\r\n");
    const auto took = lp::test::StopAndTime(*page);
    EXPECT_LT(took, lp::test::kStopLatencyBound);
    lp::test::ExpectIdleButtons(*page);
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty()) << "a Stop of our own shows no message";
    EXPECT_TRUE(page->ServerBox()->isEnabled());
    EXPECT_EQ(page->ServerBox()->Entries(), QStringList{QString::fromLatin1(kScriptedAddress)});
}

TEST_F(EchoPlusPage, UdpEachCharacterComesBackAsADatagramOfItsOwn) {
    REQUIRE_XINETD();
    ASSERT_TRUE(Open({kXinetdAddress, kEcho, true, Mode::EachCharacter, false, true}));
    Type(QStringLiteral("xyz"), 20);
    // Offsets count from 0 for each read, and each datagram is a read of its own.
    const QString rows =
        Shown(lp::echoplus::HexRows("x") + lp::echoplus::HexRows("y") + lp::echoplus::HexRows("z"));
    EXPECT_TRUE(WaitReceived(rows)) << Received().toStdString();

    page->Stop();
    ASSERT_TRUE(Open({kXinetdAddress, kEcho, true, Mode::EachCharacter, false, false}));
    Type(QStringLiteral("xyz"), 20);
    QTest::qWait(20);
    Enter();
    EXPECT_TRUE(WaitReceived(QStringLiteral("xyz\n")));
    EXPECT_EQ(Sent(), QStringLiteral("xyz\n"));
}

TEST_F(EchoPlusPage, FiveHundredTwelveCharactersWithoutEnterGoAsOneWrite) {
    lp::test::UdpResponder datagrams(kScriptedAddress, kOtherPort);
    ASSERT_TRUE(datagrams.Start());
    ASSERT_TRUE(Open({kScriptedAddress, kOtherPort, true, Mode::Enter}));
    Type(QString(511, QLatin1Char('a')));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(datagrams.Received().empty());
    Type(QStringLiteral("bc"));
    Enter();
    ASSERT_TRUE(datagrams.WaitForDatagrams(2, 5s));
    const auto received = datagrams.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].bytes, std::string(511, 'a') + "b");
    EXPECT_EQ(received[1].bytes, "c\n");
}

TEST_F(EchoPlusPage, HexViewOfABC) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send("ABC"), Step::Silent()}}, kOtherPort);
    ASSERT_TRUE(server.Start());
    Session s{kScriptedAddress, kOtherPort};
    s.hex = true;
    ASSERT_TRUE(Open(s));
    const QString row = QStringLiteral("000000 41 42 43") + QString(13 * 3 + 2 * 3, QLatin1Char(' ')) +
                        QStringLiteral("ABC\n");
    EXPECT_TRUE(WaitReceived(row)) << Received().toStdString();
}

TEST_F(EchoPlusPage, TheGeneratorWithSendEnterAtThreeTypesLinesOfThree) {
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "crlf" : "lf");
        lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kOtherPort);
        ASSERT_TRUE(server.Start());
        Session s{kScriptedAddress, kOtherPort, false, Mode::AutoGenerate, crlf};
        s.enterAt = 3;
        ASSERT_TRUE(Open(s));
        ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Received(0).size() >= 200; }));
        lp::test::StopAndTime(*page);
        const std::string line = crlf ? "ABC\r\n" : "ABC\n";
        std::string expected;
        while (expected.size() < server.Received(0).size() + line.size()) {
            expected += line;
        }
        const std::string got = server.Received(0);
        EXPECT_EQ(got, expected.substr(0, got.size()));
        // The field shows what was typed, whatever was sent for Enter.
        EXPECT_TRUE(Sent().startsWith(QStringLiteral("ABC\nABC\nABC\n"))) << Sent().left(40).toStdString();
        EXPECT_GE(static_cast<std::size_t>(Sent().size()), got.size() / line.size() * 4);
    }
}

TEST_F(EchoPlusPage, StopWhileGeneratingNeverDeadlocks) {
    REQUIRE_XINETD();
    // A server that never reads: the socket fills and holds the generator back.
    lp::test::ScriptedServer deaf(kScriptedAddress, {{Step::Sleep(60s)}}, kOtherPort);
    ASSERT_TRUE(deaf.Start());
    std::int64_t longest = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool toDeaf = round % 3 == 2;
        Session s{toDeaf ? kScriptedAddress : kXinetdAddress, toDeaf ? kOtherPort : kEcho, round % 3 == 1,
                  Mode::AutoGenerate};
        s.enterAt = round % 4 == 0 ? 0 : round % 7 + 1;
        ASSERT_TRUE(Open(s));
        if (toDeaf) {
            ASSERT_TRUE(lp::test::WaitUntil([&] { return Sent().size() > 10000; }));
        } else {
            ASSERT_TRUE(lp::test::WaitUntil([&] { return Received().size() > 100; }));
        }
        const auto took = lp::test::StopAndTime(*page);
        longest = std::max<std::int64_t>(longest, took.count());
        EXPECT_LT(took, lp::test::kStopLatencyBound);
        EXPECT_FALSE(page->IsConnected());
        lp::test::ExpectIdleButtons(*page);
        EXPECT_TRUE(page->SendEnterAt()->isEnabled());
    }
    EXPECT_TRUE(lp::test::TakeRunErrors().isEmpty());
    std::cout << "[ measured ] longest Stop of " << kRounds << " generating sessions: " << longest << " ms\n";
}

TEST_F(EchoPlusPage, TheWindowKeepsRespondingWhileGenerating) {
    REQUIRE_XINETD();
    ASSERT_TRUE(Open({kXinetdAddress, kEcho, false, Mode::AutoGenerate}));
    qint64 longest = 0;
    QElapsedTimer clock;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    clock.start();
    timer.start();
    lp::test::WaitUntil([] { return false; }, 2s);
    timer.stop();
    const qsizetype sent = Sent().size();
    const qsizetype received = Received().size();
    lp::test::StopAndTime(*page);
    std::cout << "[ measured ] generated " << sent << " characters in 2 s, " << received
              << " echoed; longest event-loop stall " << longest << " ms\n";
    EXPECT_GT(received, 0);
    EXPECT_LT(longest, 1000);
}

TEST_F(EchoPlusPage, RemoteCloseSaysSoAndReturnsToIdle) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Send("bye\n"), Step::Close()}}, kOtherPort);
    ASSERT_TRUE(server.Start());
    Session s{kScriptedAddress, kOtherPort, false, Mode::AutoGenerate};
    s.enterAt = 5;
    Choose(s);
    page->Go();
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(lp::test::TakeRunErrors(),
              QStringList{QStringLiteral("Linkprober | Connection closed by remote server")});
    EXPECT_EQ(Received(), QStringLiteral("bye\n"));
    EXPECT_FALSE(page->IsConnected());
    lp::test::ExpectIdleButtons(*page);
    EXPECT_TRUE(page->SendEnterAt()->isEnabled());
    EXPECT_TRUE(page->EnterEvery()->isEnabled());
}

TEST_F(EchoPlusPage, PastingIsRefused) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kOtherPort);
    ASSERT_TRUE(server.Start());
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    page->SendField()->paste();
    EXPECT_EQ(Sent(), QString());
    ASSERT_TRUE(Open({kScriptedAddress, kOtherPort, false, Mode::EachCharacter}));
    Type(QStringLiteral("t"));
    page->SendField()->paste();
    QTest::keyClick(page->SendField(), Qt::Key_V, Qt::ControlModifier);
    // A character typed after the pastes is a barrier: the connection keeps order, so anything a paste
    // had sent would arrive before it.
    Type(QStringLiteral("u"));
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Received(0).size() >= 2; }));
    EXPECT_EQ(server.Received(0), "tu");
    EXPECT_EQ(Sent(), QStringLiteral("tu"));
}

TEST_F(EchoPlusPage, InputChecks) {
    struct Case {
        const char* name;
        QString server;
        bool portTest;
        QString port;
        QStringList balloons;
        QStringList messages;
    };
    const std::vector<Case> cases{
        {"empty server", QString(), false, QString(), {QStringLiteral("Internet Address required.")}, {}},
        {"blank server",
         QStringLiteral("  "),
         false,
         QString(),
         {QStringLiteral("Internet Address is Invalid.")},
         {}},
        {"empty port",
         QString::fromLatin1(kNobodyAddress),
         true,
         QString(),
         {},
         {QStringLiteral("Linkprober | Port number required.")}},
        {"port too big",
         QString::fromLatin1(kNobodyAddress),
         true,
         QStringLiteral("70000"),
         {},
         {QStringLiteral("Linkprober | Port number required.")}},
        {"port not a number",
         QString::fromLatin1(kNobodyAddress),
         true,
         QStringLiteral("echo"),
         {},
         {QStringLiteral("Linkprober | Port number required.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->SendField()->setPlainText(QStringLiteral("old"));
        (c.portTest ? page->PortChoice() : page->EchoChoice())->setChecked(true);
        page->PortField()->setText(c.port);
        page->ServerBox()->setEditText(c.server);
        page->Go();
        EXPECT_EQ(page->GetState(), CToolPage::State::Idle);
        EXPECT_EQ(lp::test::BalloonTitles(), c.balloons);
        EXPECT_EQ(lp::test::TakeRunErrors(), c.messages);
        EXPECT_TRUE(Sent().isEmpty()) << "Go empties the fields first";
        for (QWidget* balloon : QApplication::topLevelWidgets()) {
            if (balloon->inherits("CBalloonTip")) {
                balloon->close();
            }
        }
    }
}

TEST_F(EchoPlusPage, FailedConnectionsSayUnableToConnect) {
    lp::test::StalledListener stalled(kScriptedAddress, kOtherPort);
    ASSERT_TRUE(stalled.Start());
    const QString unableNobody = QStringLiteral("Linkprober - Echo Plus | Unable to connect to: 127.0.7.3");

    Choose({kNobodyAddress, kOtherPort});
    page->Go();
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(lp::test::TakeRunErrors(), QStringList{unableNobody});

    // Over UDP the refusal comes back on the first datagram.
    ASSERT_TRUE(Open({kNobodyAddress, kOtherPort, true, Mode::EachCharacter}));
    Type(QStringLiteral("?"));
    ASSERT_TRUE(lp::test::WaitIdle(*page));
    EXPECT_EQ(lp::test::TakeRunErrors(), QStringList{unableNobody});

    EXPECT_EQ(page->StatusText(), QStringLiteral("Connection refused"));

    // A Stop during a connect that hangs ends the run quietly.
    Choose({kScriptedAddress, kOtherPort});
    page->Go();
    EXPECT_EQ(page->StatusText(), QString()) << "Go empties the status line";
    ASSERT_TRUE(lp::test::WaitUntil([&] { return stalled.HangingConnects() == 1; }));
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    const auto took = lp::test::StopAndTime(*page);
    EXPECT_LT(took, lp::test::kStopLatencyBound);
    EXPECT_EQ(lp::test::TakeRunErrors(), QStringList());
    lp::test::ExpectIdleButtons(*page);
}

TEST_F(EchoPlusPage, AFloodIsKeptToTheNewestPartAndTheWindowResponds) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::FloodUntilClosed(std::string(79, 'f') + "\n")}},
                                    kOtherPort);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Open({kScriptedAddress, kOtherPort}));
    qint64 longest = 0;
    QElapsedTimer clock;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    clock.start();
    timer.start();
    const bool cut = lp::test::WaitUntil(
        [&] {
            return Received().startsWith(QString::fromLatin1(lp::echoplus::BoundedText::kCutNote).trimmed());
        },
        30s);
    timer.stop();
    EXPECT_TRUE(cut);
    EXPECT_LE(Received().size(), static_cast<qsizetype>(lp::echoplus::kMaxReceivedBytes));
    std::cout << "[ measured ] flood: longest event-loop stall " << longest << " ms\n";
    EXPECT_LT(longest, 1000);
    lp::test::StopAndTime(*page);
}

TEST_F(EchoPlusPage, EndlessLinesAreBrokenForDisplayOnlyAndTheWindowResponds) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::FloodUntilClosed(std::string(1000, 'x'))}},
                                    kOtherPort);
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Open({kScriptedAddress, kOtherPort}));
    qint64 longest = 0;
    QElapsedTimer clock;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
    clock.start();
    timer.start();
    ASSERT_TRUE(lp::test::WaitUntil([&] { return Received().size() > 300000; }, 30s));
    timer.stop();
    lp::test::StopAndTime(*page);
    std::cout << "[ measured ] one endless line: longest event-loop stall " << longest << " ms\n";
    EXPECT_LT(longest, 1000);
    EXPECT_LE(page->ReceivedField()->document()->begin().length() - 1, longlines::kLineCharacters);
    const std::string report = lp::test::ReportOf(*page);
    const auto received = report.find("Recieved:\r\n");
    ASSERT_NE(received, std::string::npos);
    const std::string text = report.substr(received + 11, report.size() - received - 13);
    EXPECT_EQ(text.find_first_not_of('x'), std::string::npos) << "no line ends that the server did not send";
    EXPECT_GT(text.size(), 300000u);
}

TEST_F(EchoPlusPage, DisplayBreaksNeverReachTheReport) {
    QPlainTextEdit edit;
    const QString longLine(2500, QLatin1Char('a'));
    longlines::Append(&edit, QStringLiteral("first\n") + longLine.left(1000));
    longlines::Append(&edit, longLine.mid(1000) + QStringLiteral("\n\nlast"));
    EXPECT_EQ(edit.document()->blockCount(), 6) << "first, the long line in three, an empty line, last";
    EXPECT_EQ(longlines::ReportText(&edit),
              QStringLiteral("first\r\n") + longLine + QStringLiteral("\r\n\r\nlast"));

    longlines::KeepLatest(&edit, 1000, QString::fromLatin1(lp::echoplus::BoundedText::kCutNote).trimmed());
    const QString kept = longlines::ReportText(&edit);
    EXPECT_TRUE(kept.startsWith(QString::fromLatin1(lp::echoplus::BoundedText::kCutNote)))
        << kept.left(80).toStdString();
    EXPECT_TRUE(kept.endsWith(QStringLiteral("aaa\r\n\r\nlast")));
    EXPECT_LE(edit.document()->characterCount(), 1000);
}

TEST_F(EchoPlusPage, ClearDuringASessionKeepsItGoing) {
    REQUIRE_XINETD();
    ASSERT_TRUE(Open({kXinetdAddress, kEcho, false, Mode::EachCharacter}));
    Type(QStringLiteral("one"));
    ASSERT_TRUE(WaitReceived(QStringLiteral("one")));
    page->Clear();
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(Received().isEmpty());
    Type(QStringLiteral("two"));
    EXPECT_TRUE(WaitReceived(QStringLiteral("two")));
    EXPECT_TRUE(page->IsConnected());
}

// The history is kept under "Echo"/"S"; what earlier versions kept under "Echo Plus"/"Server" moves there
// once, and a history already under "Echo" is never overwritten by an old one.
TEST_F(EchoPlusPage, OldHistoryMovesToItsSectionOnce) {
    SettingsStore& profile = settings.Get().profile;
    const auto writeOld = [&](const QStringList& entries, const QString& last) {
        for (int i = 0; i < entries.size(); ++i) {
            profile.WriteString(QStringLiteral("Echo Plus"), QStringLiteral("Server%1").arg(i), entries[i]);
        }
        profile.WriteString(QStringLiteral("Echo Plus"), QStringLiteral("Server"), last);
    };
    writeOld({QStringLiteral("echo.example"), QStringLiteral("192.0.2.7")}, QStringLiteral("192.0.2.7"));
    {
        CEchoPlusDlg moved(settings.Get());
        EXPECT_EQ(moved.ServerBox()->Entries(),
                  (QStringList{QStringLiteral("echo.example"), QStringLiteral("192.0.2.7")}));
        QString last;
        ASSERT_TRUE(profile.ReadString(QStringLiteral("Echo"), QStringLiteral("S"), last));
        EXPECT_EQ(last, QStringLiteral("192.0.2.7"));
        EXPECT_FALSE(profile.Contains(QStringLiteral("Echo Plus"), QStringLiteral("Server0")));
        EXPECT_FALSE(profile.Contains(QStringLiteral("Echo Plus"), QStringLiteral("Server")));
        moved.ServerBox()->AddToHistory(QStringLiteral("198.51.100.7"));
        moved.SaveSettings();
    }
    QString value;
    ASSERT_TRUE(profile.ReadString(QStringLiteral("Echo"), QStringLiteral("S0"), value));
    EXPECT_EQ(value, QStringLiteral("198.51.100.7"));
    ASSERT_TRUE(profile.ReadString(QStringLiteral("Echo"), QStringLiteral("S2"), value));
    EXPECT_EQ(value, QStringLiteral("192.0.2.7"));

    // Old values that turn up again (an older version run meanwhile) do not replace the kept history.
    writeOld({QStringLiteral("stale.example")}, QStringLiteral("stale.example"));
    CEchoPlusDlg again(settings.Get());
    EXPECT_EQ(again.ServerBox()->Entries().value(0), QStringLiteral("198.51.100.7"));
    EXPECT_FALSE(again.ServerBox()->Entries().contains(QStringLiteral("stale.example")));
}

TEST_F(EchoPlusPage, SettingsAreKeptAndSendEnterAtFollowsAutoGenerate) {
    EXPECT_TRUE(page->EchoChoice()->isChecked());
    EXPECT_TRUE(page->TcpChoice()->isChecked());
    EXPECT_TRUE(page->EnterChoice()->isChecked());
    EXPECT_TRUE(page->LfChoice()->isChecked());
    EXPECT_FALSE(page->ShowAsHex()->isChecked());
    EXPECT_FALSE(page->SendEnterAt()->isEnabled());
    EXPECT_EQ(page->EnterEvery()->value(), 1);

    Session s{kScriptedAddress, 1234, true, Mode::AutoGenerate, true, true};
    s.enterAt = 17;
    Choose(s);
    EXPECT_TRUE(page->SendEnterAt()->isEnabled());
    EXPECT_TRUE(page->EnterEvery()->isEnabled());
    page->SaveSettings();

    CEchoPlusDlg again(settings.Get());
    EXPECT_TRUE(again.PortChoice()->isChecked());
    EXPECT_EQ(again.PortField()->text(), QStringLiteral("1234"));
    EXPECT_TRUE(again.UdpChoice()->isChecked());
    EXPECT_TRUE(again.AutoGenerateChoice()->isChecked());
    EXPECT_TRUE(again.SendEnterAt()->isChecked());
    EXPECT_EQ(again.EnterEvery()->value(), 17);
    EXPECT_TRUE(again.CrLfChoice()->isChecked());
    EXPECT_TRUE(again.ShowAsHex()->isChecked());
    EXPECT_EQ(again.ServerBox()->currentText(), QString::fromLatin1(kScriptedAddress));

    again.EachCharacterChoice()->setChecked(true);
    EXPECT_FALSE(again.SendEnterAt()->isEnabled());
    EXPECT_FALSE(again.EnterEvery()->isEnabled());
}

}  // namespace
