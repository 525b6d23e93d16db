#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Command.h"

namespace lp::test {

// mail.lp.test's address in the zone of this binary's name server, put on the loopback of the sandbox.
inline constexpr const char* kMailHost = "192.0.2.25";
// A link of the sandbox whose far end holds no address: nothing answers its ARP requests.
inline constexpr const char* kLinkAddress = "198.51.100.1";
inline constexpr const char* kAbsentNeighbour = "198.51.100.2";

// A link with no one at its far end (a veth pair, the peer without an address) and the mail host's
// address, in the sandbox's own network namespace; removed at the end.
class StagedNetwork final {
public:
    testing::AssertionResult Create() {
        for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
                 {"ip", "link", "add", "lpsig0", "type", "veth", "peer", "name", "lpsig1"},
                 {"ip", "addr", "add", std::string(kLinkAddress) + "/24", "dev", "lpsig0"},
                 {"ip", "link", "set", "lpsig0", "up"},
                 {"ip", "link", "set", "lpsig1", "up"},
                 {"ip", "addr", "add", std::string(kMailHost) + "/32", "dev", "lo"}}) {
            const CommandResult result = RunCommand(argv);
            if (!result.Succeeded()) {
                return testing::AssertionFailure() << result.Describe(argv);
            }
        }
        return testing::AssertionSuccess();
    }
    ~StagedNetwork() {
        RunCommand({"ip", "link", "del", "lpsig0"});
        RunCommand({"ip", "addr", "del", std::string(kMailHost) + "/32", "dev", "lo"});
    }
    // Forgets what an earlier run learnt (a FAILED entry would answer the next run at once).
    static void ForgetNeighbours() { RunCommand({"ip", "neigh", "flush", "dev", "lpsig0"}); }
    // Whether the kernel is asking for the address now, on behalf of a run.
    static bool Resolving(const std::string& address) {
        return RunCommand({"ip", "neigh", "show", address, "dev", "lpsig0"}).output.find("INCOMPLETE") !=
               std::string::npos;
    }
};

}  // namespace lp::test
