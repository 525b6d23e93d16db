#include "ScanNetwork.h"

#include <utility>

namespace lp::test {
namespace {

std::unique_ptr<ScanNetwork> g_network;

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new NetworkEnvironment<ScanNetwork>(g_network));

Script Greets(std::string bytes) {
    return {Step::Send(std::move(bytes)), Step::Silent()};
}

}  // namespace

ScanNetwork* Network() {
    return g_network.get();
}

testing::AssertionResult ScanNetwork::Build() {
    if (auto made = CreateAll({&scan, &far}); !made) {
        return made;
    }
    const auto links = FirstFailure({
        ConnectVeth(scan, "s0", far, "f0"),
        scan.AddAddress("s0", "198.51.100.1/24"),
        far.AddAddress("f0", "198.51.100.2/24"),
        // Only the two ports get in: every other probe is dropped, neither refused nor answered.
        far.Run({"nft", "add table inet lp"}),
        far.Run({"nft", "add chain inet lp input { type filter hook input priority 0 ; policy drop ; }"}),
        far.Run({"nft", "add rule inet lp input tcp dport { 22, 80 } accept"}),
    });
    if (!links) {
        return links;
    }
    if (auto started = BuildFar(); !started) {
        return started;
    }
    m_inScan = std::make_unique<NetNamespaceScope>(scan);
    if (!m_inScan->Entered()) {
        return testing::AssertionFailure() << "cannot enter " << scan.Name();
    }
    return StartLoopbackServers();
}

testing::AssertionResult ScanNetwork::BuildFar() {
    const NetNamespaceScope inFar(far);
    if (!inFar.Entered()) {
        return testing::AssertionFailure() << "cannot enter " << far.Name();
    }
    for (const std::uint16_t port : {22, 80}) {
        m_farServers.push_back(
            std::make_unique<ScriptedServer>(kFar, std::vector<Script>{{Step::Silent()}}, port));
        if (auto started = m_farServers.back()->Start(); !started) {
            return started;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ScanNetwork::StartLoopbackServers() {
    const struct {
        const char* address;
        std::uint16_t port;
        Script script;
    } tcp[] = {
        {"127.0.0.1", 22, {Step::Silent()}},
        {"127.0.0.2", 22, {Step::Silent()}},
        {"127.0.0.1", 2525, Greets(kGreeting)},
        {"127.0.0.1", 2526, Greets(std::string("abc\0def", 7))},
        {"127.0.0.1", 2527, Greets(std::string(300, 'x'))},
    };
    for (const auto& server : tcp) {
        m_servers.push_back(std::make_unique<ScriptedServer>(
            server.address, std::vector<Script>{server.script}, server.port));
        if (auto started = m_servers.back()->Start(); !started) {
            return started;
        }
    }
    m_udp.push_back(std::make_unique<UdpResponder>(
        "127.0.0.1", 514, std::vector<std::vector<std::string>>{{std::string("pong\0tail", 9)}}));
    m_udp.push_back(std::make_unique<UdpResponder>("127.0.0.1", 520));
    m_udp.push_back(
        std::make_unique<UdpResponder>("127.0.0.1", 2530, std::vector<std::vector<std::string>>{{""}}));
    for (auto& responder : m_udp) {
        if (auto started = responder->Start(); !started) {
            return started;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace lp::test
