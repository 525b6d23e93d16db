#include "CliServers.h"

#include <memory>

#include "SandboxedNsd.h"
#include "support/Environment.h"
#include "support/XinetdServer.h"

namespace lp::test {
namespace {

testing::AssertionResult g_ready = testing::AssertionFailure() << "the servers were not started";

// After SandboxedNsd, which enters the sandbox: xinetd is born inside it.
class Services final : public testing::Environment {
public:
    void SetUp() override {
        g_ready = SandboxedNsd::Ready();
        if (!g_ready || !IsExecutable(XinetdServer::kProgram)) {
            return;
        }
        m_xinetd = std::make_unique<XinetdServer>(CliServers::kXinetd);
        g_ready = m_xinetd->Start({
            XinetdService::Internal("echo", Transport::Tcp, 7),
            XinetdService::Internal("daytime", Transport::Tcp, 13),
            XinetdService::Internal("daytime", Transport::Udp, 13),
            XinetdService::Program("qotd", 17, QotdScript()),
            XinetdService::Internal("chargen", Transport::Tcp, 19),
            XinetdService::Internal("time", Transport::Tcp, 37),
            XinetdService::Internal("time", Transport::Udp, 37),
        });
    }
    void TearDown() override { m_xinetd.reset(); }

private:
    std::unique_ptr<XinetdServer> m_xinetd;
};

// Registered in this order, in one file: the sandbox first.
[[maybe_unused]] const auto* const g_nsd =
    testing::AddGlobalTestEnvironment(new SandboxedNsd(CliServers::kHosts));
[[maybe_unused]] const auto* const g_services = testing::AddGlobalTestEnvironment(new Services());

}  // namespace

const testing::AssertionResult& CliServers::Ready() {
    return g_ready;
}

}  // namespace lp::test
