// Character Generator without a window: the engine and linkprober-cli against xinetd's chargen service
// at full loopback speed, and against scripted servers that stay silent, close at once, trickle or send
// binary data.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include "core/HostLookup.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kXinetdAddress = "127.0.114.1";
constexpr const char* kScriptedAddress = "127.0.114.2";
constexpr const char* kNobodyAddress = "127.0.114.3";  // nothing listens there
constexpr std::uint16_t kPort = lp::chargen::kPort;

// Everything the engine told its listener.
class Recorder final : public lp::chargen::Listener {
public:
    void OnChunk(std::string_view text) override { chunks.emplace_back(text); }
    void OnFigures(const lp::chargen::Figures& figures) override {
        EXPECT_GE(figures.totalBytes, last.totalBytes);
        EXPECT_GE(figures.elapsedMs, last.elapsedMs);
        last = figures;
        ++updates;
    }
    std::vector<std::string> chunks;
    lp::chargen::Figures last;
    std::uint64_t updates = 0;
};

// The first `count` octets a plain reader gets from the service: every connection starts the same way.
std::string StreamStart(const char* address, std::size_t count) {
    lp::CancelToken cancel;
    lp::Socket socket = lp::Socket::Tcp();
    const auto parsed = lp::LookupIPv4(address, cancel);
    if (socket.Connect(parsed.address, kPort, cancel, lp::Deadline::In(std::chrono::seconds(2))) !=
        lp::IoStatus::Ok) {
        return {};
    }
    std::string data;
    char buffer[4096];
    while (data.size() < count) {
        std::size_t received = 0;
        if (socket.Receive(buffer, sizeof buffer, received, cancel,
                           lp::Deadline::In(std::chrono::seconds(2))) != lp::IoStatus::Ok) {
            break;
        }
        data.append(buffer, received);
    }
    return data.substr(0, count);
}

void ExpectConsistent(const lp::chargen::Figures& figures) {
    EXPECT_GT(figures.totalBytes, 0u);
    EXPECT_GE(figures.elapsedMs, 1u);
    EXPECT_EQ(figures.averageRate, lp::chargen::BytesPerSecond(figures.totalBytes, figures.elapsedMs));
    EXPECT_LE(figures.lowestRate, figures.averageRate);
    EXPECT_GE(figures.highestRate, figures.averageRate);
}

class CharGen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (lp::test::IsRoot() && lp::test::IsExecutable(lp::test::XinetdServer::kProgram)) {
            xinetd = std::make_unique<lp::test::XinetdServer>(kXinetdAddress);
            xinetdStarted = xinetd->Start(
                {lp::test::XinetdService::Internal("chargen", lp::test::Transport::Tcp, kPort)});
        }
    }
    static void TearDownTestSuite() { xinetd.reset(); }
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 19

    static std::unique_ptr<lp::test::XinetdServer> xinetd;
    static testing::AssertionResult xinetdStarted;
};

std::unique_ptr<lp::test::XinetdServer> CharGen::xinetd;
testing::AssertionResult CharGen::xinetdStarted = testing::AssertionFailure() << "xinetd was not started";

TEST_F(CharGen, RealServerAtFullSpeedGivesFiguresThatAgreeWithEachOther) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    lp::CancelToken cancel;
    Recorder recorder;
    const lp::chargen::Result result =
        lp::chargen::Run({lp::Target::From(kXinetdAddress), kPort, 1500}, cancel, &recorder);
    ASSERT_TRUE(result.connected);
    EXPECT_FALSE(result.cancelled);
    ExpectConsistent(result.figures);
    // The run ends at its limit: the last receive's wait and the scheduler may add a few ms, not more.
    EXPECT_LE(result.figures.elapsedMs, 1500u + 250u);
    EXPECT_EQ(recorder.last.totalBytes, result.figures.totalBytes);
    EXPECT_EQ(recorder.last.highestRate, result.figures.highestRate);
    EXPECT_GE(recorder.updates * lp::chargen::kReceiveBytes, result.figures.totalBytes)
        << "receives of 64 KiB at most";
    std::cout << "[ figures  ] " << result.figures.totalBytes << " bytes in " << result.figures.elapsedMs
              << " ms, " << result.figures.averageRate / 1e6 << " MB/s\n";

    ASSERT_EQ(recorder.chunks.size(), 3u);
    std::string joined;
    for (const std::string& chunk : recorder.chunks) {
        EXPECT_LE(chunk.size(), lp::chargen::kChunkBytes);
        joined += chunk;
    }
    EXPECT_EQ(result.shownText, joined);
    // Each shown receive is the start of what it read: the first is the start of the stream.
    EXPECT_EQ(recorder.chunks[0], StreamStart(kXinetdAddress, recorder.chunks[0].size()));
}

TEST_F(CharGen, CommandLineReportOfARealRun) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    const lp::test::CliRun cli = lp::test::RunCli({"chargen", "--seconds", "1", kXinetdAddress});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.err, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(cli.out, m,
                                 std::regex("Character Generator\r\nInternet Address: 127\\.0\\.114\\.1\r\n"
                                            "Total: (\\d+) bytes\r\nTime: (\\d+)\\.(\\d{3}) sec\r\n"
                                            "Avg: (\\d+) bps\r\nMax: (\\d+) bps\r\nMin: (\\d+) bps\r\n\r\n"
                                            "([^]*)\r\n")))
        << cli.out;
    lp::chargen::Figures figures;
    figures.totalBytes = std::stoull(m[1]);
    figures.elapsedMs = std::stoull(m[2]) * 1000 + std::stoull(m[3]);
    figures.averageRate = std::stoull(m[4]);
    figures.highestRate = std::stoull(m[5]);
    figures.lowestRate = std::stoull(m[6]);
    ExpectConsistent(figures);
    const std::string text = m[7];
    EXPECT_LE(text.size(), 3 * lp::chargen::kChunkBytes);
    EXPECT_EQ(text.rfind("!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefgh\r\n", 0),
              0u)
        << text;
}

TEST_F(CharGen, ScriptedServersEndTheRunQuietly) {
    struct Case {
        const char* name;
        lp::test::Script script;
        std::uint64_t total;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"closes at once", {Step::Close()}, 0, ""},
        {"reset at once", {Step::Abort()}, 0, ""},
        {"only three receives are shown",
         {Step::Send("one"), Step::Sleep(60ms), Step::Send("two"), Step::Sleep(60ms), Step::Send("three"),
          Step::Sleep(60ms), Step::Send("four"), Step::Close()},
         15,
         "onetwothree"},
        {"a zero octet ends a chunk's text",
         {Step::Send(std::string("ab\0cd\xff", 6)), Step::Close()},
         6,
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp::test::ScriptedServer server(kScriptedAddress, {c.script}, kPort);
        ASSERT_TRUE(server.Start());
        lp::CancelToken cancel;
        const lp::chargen::Result result = lp::chargen::Run({lp::Target::From(kScriptedAddress)}, cancel);
        EXPECT_TRUE(result.connected);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.figures.totalBytes, c.total);
        EXPECT_EQ(result.shownText, c.shown);
        if (c.total == 0) {
            EXPECT_EQ(lp::chargen::TextsOf(result.figures).total, "0 Bytes");
        }
    }
}

TEST_F(CharGen, CommandLineOfAServerThatClosesAtOnceShowsTheClearedFigures) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Close()}}, kPort);
    ASSERT_TRUE(server.Start());
    const lp::test::CliRun cli = lp::test::RunCli({"chargen", kScriptedAddress});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.out,
              "Character Generator\r\nInternet Address: 127.0.114.2\r\nTotal: 0 Bytes\r\n"
              "Time: 0.0 sec\r\nAvg: 0 bps\r\nMax: 0 bps\r\nMin: 0 bps\r\n\r\n\r\n");
}

TEST_F(CharGen, StopEndsABlockedReceiveOrConnectAtOnce) {
    lp::test::ScriptedServer silent(kScriptedAddress, {{Step::Send("first"), Step::Silent()}}, kPort);
    ASSERT_TRUE(silent.Start());
    lp::test::StalledListener stalled(kNobodyAddress, kPort);
    ASSERT_TRUE(stalled.Start());
    for (const char* address : {kScriptedAddress, kNobodyAddress}) {
        SCOPED_TRACE(address);
        const auto stop = lp::test::CancelWhenReady<lp::chargen::Result>(
            [&](const lp::CancelToken& cancel) {
                return lp::chargen::Run({lp::Target::From(address)}, cancel);
            },
            [&] {
                return address == kScriptedAddress ? silent.Sent(0) == 5 && silent.ClientHasRead(0)
                                                   : stalled.HangingConnects() == 1;
            });
        ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
        const lp::chargen::Result& result = stop.status;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(stop.latency);
        EXPECT_TRUE(result.cancelled);
        // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
        EXPECT_LT(took, lp::test::kStopLatencyBound) << "Stop took " << took.count() << " ms";
        if (address == kScriptedAddress) {
            EXPECT_TRUE(result.connected);
            EXPECT_EQ(result.figures.totalBytes, 5u);
            EXPECT_EQ(result.shownText, "first");
        } else {
            EXPECT_FALSE(result.connected);
        }
    }
}

TEST_F(CharGen, CommandLineExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"chargen", kNobodyAddress}, 1, std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        {{"chargen", ""}, 2, "A target computer is required\n"},
        {{"chargen", "  "}, 2, "A target computer is required\n"},
        {{"chargen", "--seconds", "0", kNobodyAddress},
         2,
         "--seconds must be a whole number from 1 to 86400\n"},
        {{"chargen"}, 2, "Give one host\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const lp::test::CliRun cli = lp::test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, c.exitCode);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

}  // namespace
