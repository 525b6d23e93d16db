#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CancelToken.h"
#include "support/DnsWireBuilder.h"

namespace lp::test {

// One thing the TCP responder does on a connection, in order.
struct DnsTcpStep {
    enum class Kind {
        ReadQuery,  // read one length-prefixed query and record it
        Reply,      // send a message with its length prefix; its ID relative to the last query's, as
                    // DnsResponderStep says
        Raw,        // send the bytes exactly, no prefix added
        Close,      // close the connection (unread bytes make it a reset)
        Silent,     // say nothing until the server stops
    };
    Kind kind = Kind::ReadQuery;
    DnsBytes bytes;

    static DnsTcpStep ReadQuery() { return {Kind::ReadQuery, {}}; }
    static DnsTcpStep Reply(DnsBytes message) { return {Kind::Reply, std::move(message)}; }
    static DnsTcpStep Raw(DnsBytes bytes) { return {Kind::Raw, std::move(bytes)}; }
    static DnsTcpStep Close() { return {Kind::Close, {}}; }
    static DnsTcpStep Silent() { return {Kind::Silent, {}}; }
};

// A scripted DNS server on TCP (RFC 7766 framing) for what a real server will not stage: silence, a
// close at once, a length prefix larger than what follows, a reply to another question, a zone transfer
// cut short. Every connection plays the script, one connection after the other; a script that runs out
// closes the connection. Queries are recorded without their prefix.
class DnsTcpResponder final {
public:
    DnsTcpResponder(std::string address, std::vector<DnsTcpStep> script, std::uint16_t port = 53);
    ~DnsTcpResponder() { Stop(); }
    DnsTcpResponder(const DnsTcpResponder&) = delete;
    DnsTcpResponder& operator=(const DnsTcpResponder&) = delete;

    testing::AssertionResult Start();
    void Stop();

    std::size_t Accepted() const;
    std::vector<DnsBytes> Queries() const;
    // Waits until `count` connections have been accepted; false when the time runs out first.
    bool WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Serve();
    void Play(int fd);
    bool ReadQuery(int fd, std::string& query);

    std::string m_address;
    std::vector<DnsTcpStep> m_script;
    std::uint16_t m_port;
    int m_listenFd = -1;
    CancelToken m_cancel;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::size_t m_accepted = 0;
    std::vector<DnsBytes> m_queries;
};

}  // namespace lp::test
