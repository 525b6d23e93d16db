#include "support/XinetdServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestClient.h"
#include "support/Environment.h"

namespace lp::test {
namespace {

constexpr const char* kAddress = "127.0.200.1";

// One xinetd for the whole suite, on the well-known ports, as the tool tests will use it.
class XinetdServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(XinetdServer::kProgram);
        s_server = std::make_unique<XinetdServer>(kAddress);
        ASSERT_TRUE(s_server->Start({
            XinetdService::Internal("echo", Transport::Tcp, 7),
            XinetdService::Internal("echo", Transport::Udp, 7),
            XinetdService::Internal("daytime", Transport::Tcp, 13),
            XinetdService::Internal("time", Transport::Udp, 37),
            XinetdService::Program("qotd", 17, QotdScript()),
        }));
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        if (s_server == nullptr) {
            GTEST_SKIP() << "xinetd did not start";
        }
    }

    static std::unique_ptr<XinetdServer> s_server;
};

std::unique_ptr<XinetdServer> XinetdServerTest::s_server;

TEST_F(XinetdServerTest, ServesTheQuotationWithBareLineFeeds) {
    const std::string quotation = Quotation();
    ASSERT_GT(quotation.size(), 512u) << "the quotation should need more than one 512-byte receive";
    ASSERT_NE(quotation.find('\n'), std::string::npos);
    ASSERT_EQ(quotation.find('\r'), std::string::npos);

    TestClient client;
    ASSERT_TRUE(client.Connect(kAddress, 17));
    EXPECT_EQ(client.Read(), quotation);
    EXPECT_EQ(client.Error(), 0) << "the service should close the connection";
}

TEST_F(XinetdServerTest, InternalServicesAnswerOverTcpAndUdp) {
    const std::string bytes("line one\r\nbare\n\0\xff", 17);
    TestClient echo;
    ASSERT_TRUE(echo.Connect(kAddress, 7));
    ASSERT_TRUE(echo.Send(bytes));
    EXPECT_EQ(echo.Read(bytes.size()), bytes);

    EXPECT_EQ(UdpExchange(kAddress, 7, bytes), bytes);
    EXPECT_EQ(UdpExchange(kAddress, 37, "x").size(), 4u);

    TestClient daytime;
    ASSERT_TRUE(daytime.Connect(kAddress, 13));
    const std::string line = daytime.Read();
    EXPECT_GT(line.size(), 10u);
    EXPECT_EQ(line.back(), '\n');
}

TEST(XinetdConfig, PutsEveryBraceOnALineOfItsOwn) {
    const std::string config =
        XinetdConfig("127.0.0.9", {XinetdService::Program("qotd", 17, "/bin/cat", "/etc/motd")}, "root");
    std::size_t braces = 0;
    for (std::size_t at = config.find_first_of("{}"); at != std::string::npos;
         at = config.find_first_of("{}", at + 1)) {
        ++braces;
        EXPECT_TRUE(at == 0 || config[at - 1] == '\n') << config;
        EXPECT_EQ(config[at + 1], '\n') << config;
    }
    EXPECT_EQ(braces, 4u);
    EXPECT_NE(config.find("    server_args = /etc/motd\n"), std::string::npos);
    EXPECT_NE(config.find("    bind = 127.0.0.9\n"), std::string::npos);
}

}  // namespace
}  // namespace lp::test
