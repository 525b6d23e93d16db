#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace lp::test {

// A zone of a test's own: its name and its zone file's text.
struct NsdZone {
    std::string name;
    std::string text;
};

// nsd on 127.0.53.1 port 53 serving the zones lp.test (one record of every classic type),
// 2.0.192.in-addr.arpa, types.test (the record types beyond the classic ones), 8.b.d.0.1.0.0.2.ip6.arpa
// (2001:db8::/32) and wire.test (answers too large for UDP; zone transfers allowed), from a temporary
// folder; or on another address with the test's own zones beside those.
class NsdServer final {
public:
    static constexpr const char* kAddress = "127.0.53.1";
    // wire.test: big.wire.test holds kBigTxtRecords TXT records of one string each, "big-N-" and then
    // kBigTxtLength - 6 letters, far more than 512 octets together; hosts h0 to h(kWireHosts - 1) make
    // a transfer of several TCP messages.
    static constexpr const char* kWireZone = "wire.test";
    static constexpr const char* kBigTxtName = "big.wire.test";
    static constexpr int kBigTxtRecords = 8;
    static constexpr int kBigTxtLength = 200;
    static constexpr int kWireHosts = 3000;
    // mx.wire.test: an MX set over 512 octets, preferences 1 to kBigMxRecords.
    static constexpr const char* kBigMxName = "mx.wire.test";
    static constexpr int kBigMxRecords = 40;
    // Every record of a transfer of wire.test, the closing SOA included.
    static constexpr int kWireRecords = 3 + kBigTxtRecords + kBigMxRecords + kWireHosts + 1;

    NsdServer() = default;
    NsdServer(std::string address, std::vector<NsdZone> zones)
        : m_address(std::move(address)), m_zones(std::move(zones)) {}

    testing::AssertionResult Start();
    const std::string& Address() const { return m_address; }
    void Stop() { m_process.Stop(); }

private:
    std::string m_address = kAddress;
    std::vector<NsdZone> m_zones;
    TempDir m_dir;
    ServerProcess m_process;
};

}  // namespace lp::test
