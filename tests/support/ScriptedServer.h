#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CancelToken.h"
#include "support/ScriptStep.h"

namespace lp::test {

// A TCP server on a loopback address whose every connection plays a script of steps (ScriptStep.h) and
// records the exact bytes the client sent. Connection i plays scripts[i], the last script repeating for
// further connections. Each connection runs on a thread of its own, so a silent one holds up no other.
class ScriptedServer final {
public:
    // Port 0 lets the system choose; Port() tells which.
    ScriptedServer(std::string address, std::vector<Script> scripts, std::uint16_t port = 0);
    ~ScriptedServer() { Stop(); }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    testing::AssertionResult Start();
    // Ends every connection, whatever step it is in, and joins the threads. Idempotent.
    void Stop();

    const std::string& Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

    std::size_t Accepted() const;
    // Everything connection i (0 = the first accepted) has received so far, in order.
    std::string Received(std::size_t connection) const;
    // How many bytes connection i has sent so far.
    std::size_t Sent(std::size_t connection) const;
    // Whether every byte connection i has sent so far has reached the client and the client's program has
    // read it, by the kernel's queues of both ends: a test waits on it to know the client is past those
    // bytes (and past its connect) before it acts.
    bool ClientHasRead(std::size_t connection) const;
    // Waits until `count` connections have finished their scripts; false when the time runs out.
    bool WaitForFinished(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Record {
        std::string received;
        std::size_t sent = 0;
        bool finished = false;
        sockaddr_in server{};
        sockaddr_in client{};
    };

    void AcceptLoop();
    void Serve(int fd, std::size_t index);

    std::string m_address;
    std::vector<Script> m_scripts;
    std::uint16_t m_port;
    int m_listenFd = -1;
    CancelToken m_cancel;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connectionThreads;  // touched by the accept thread only, until it is joined

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Record> m_records;
};

}  // namespace lp::test
