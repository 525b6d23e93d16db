#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestClient.h"
#include "support/StopTiming.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAddress = "127.0.200.3";

TEST(ScriptedServer, PlaysTheScriptAndRecordsTheExactBytes) {
    const std::string binary("\0\xff\r", 3);
    ScriptedServer server(kAddress, {{
                                        Step::Send("220 ready\r\n"),
                                        Step::ExpectLine(),
                                        Step::SendSlowly("250 ok\n", 2ms),
                                        Step::ExpectLine(),
                                        Step::Read(3),
                                        Step::Send(binary),
                                        Step::Close(),
                                    }});
    ASSERT_TRUE(server.Start());
    ASSERT_NE(server.Port(), 0);

    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, server.Port()));
    EXPECT_EQ(client.Read(11), "220 ready\r\n");
    // A line and a binary tail in one send: the steps must split them at the line feed and lose nothing.
    ASSERT_TRUE(client.Send("HELO a\r\n"));
    EXPECT_EQ(client.Read(7), "250 ok\n");
    ASSERT_TRUE(client.Send("bare\n" + binary));
    EXPECT_EQ(client.Read(), binary);
    EXPECT_EQ(client.Error(), 0);
    client.Close();  // the server's close waits for the client's

    ASSERT_TRUE(server.WaitForFinished(1, 5s));
    EXPECT_EQ(server.Received(0), "HELO a\r\nbare\n" + binary);
}

TEST(ScriptedServer, EachConnectionPlaysItsScriptAndTheLastRepeats) {
    ScriptedServer server(kAddress, {{Step::Send("first")}, {Step::Send("second")}});
    ASSERT_TRUE(server.Start());
    for (const char* expected : {"first", "second", "second"}) {
        TestClient client;
        ASSERT_TRUE(client.Connect(kAddress, server.Port()));
        EXPECT_EQ(client.Read(), expected);
    }
    EXPECT_EQ(server.Accepted(), 3u);
}

// What a test waits on before it acts: the bytes have left the server, and the client has taken them.
TEST(ScriptedServer, CountsWhatItSentAndSeesWhenTheClientHasReadIt) {
    ScriptedServer server(kAddress, {{Step::Send("hello"), Step::Silent()}});
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(server.ClientHasRead(0)) << "no connection yet";
    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, server.Port()));
    ASSERT_TRUE(PollUntil([&] { return server.Sent(0) == 5; }));
    EXPECT_FALSE(server.ClientHasRead(0)) << "the bytes wait in the client's queue";
    EXPECT_EQ(client.Read(5), "hello");
    EXPECT_TRUE(PollUntil([&] { return server.ClientHasRead(0); }));
    EXPECT_EQ(server.Sent(0), 5u);
}

// Closing with unread input would reset the connection and could destroy data the client has not read.
TEST(ScriptedServer, ClosingTakesUnreadInputSoTheClientSeesAnOrderlyEnd) {
    ScriptedServer server(kAddress, {{Step::Send("bye\n"), Step::Close()}});
    ASSERT_TRUE(server.Start());
    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, server.Port()));
    ASSERT_TRUE(client.Send("never read by a step\r\n"));
    std::this_thread::sleep_for(50ms);  // let the close happen with the bytes waiting

    EXPECT_EQ(client.Read(), "bye\n");
    EXPECT_EQ(client.Error(), 0) << std::strerror(client.Error());
    client.Close();
    ASSERT_TRUE(server.WaitForFinished(1, 5s));
    EXPECT_EQ(server.Received(0), "never read by a step\r\n");
}

TEST(ScriptedServer, AbortResetsTheConnection) {
    ScriptedServer server(kAddress, {{Step::Send("partial"), Step::Sleep(50ms), Step::Abort()}});
    ASSERT_TRUE(server.Start());
    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, server.Port()));
    ASSERT_TRUE(client.Send("unread"));
    client.Read();
    EXPECT_EQ(client.Error(), ECONNRESET);
}

TEST(ScriptedServer, FloodEndsWhenTheClientLeaves) {
    ScriptedServer server(kAddress, {{Step::FloodUntilClosed("0123456789abcdef")}});
    ASSERT_TRUE(server.Start());
    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, server.Port()));
    const std::string data = client.Read(1 << 20);
    ASSERT_EQ(data.size(), 1u << 20);
    EXPECT_EQ(data.substr(data.size() - 16), "0123456789abcdef");
    client.Close();
    EXPECT_TRUE(server.WaitForFinished(1, 5s));
}

// Stop must end connections in any step, including ones whose clients are still there.
TEST(ScriptedServer, StopsPromptlyWhileClientsHoldSilentAndFloodingConnections) {
    auto server = std::make_unique<ScriptedServer>(
        kAddress, std::vector<Script>{{Step::Silent()}, {Step::FloodUntilClosed("x")}, {Step::ExpectLine()}});
    ASSERT_TRUE(server->Start());
    TestClient silent, flooded, waiting;
    ASSERT_TRUE(silent.Connect(kAddress, server->Port()));
    ASSERT_TRUE(flooded.Connect(kAddress, server->Port()));
    ASSERT_TRUE(waiting.Connect(kAddress, server->Port()));
    ASSERT_TRUE(silent.Send("recorded while silent"));
    std::this_thread::sleep_for(100ms);  // the flood fills the buffers, the others wait
    EXPECT_EQ(server->Accepted(), 3u);
    EXPECT_EQ(server->Received(0), "recorded while silent");

    const auto start = std::chrono::steady_clock::now();
    server.reset();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took, kStopLatencyBound)
        << "measured " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_EQ(silent.Read(), "");
    EXPECT_EQ(silent.Error(), 0) << "the client should see the connection end";
}

}  // namespace
}  // namespace lp::test
