#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/CancelToken.h"
#include "core/Socket.h"

namespace lp::test {

// Runs body on a thread of its own that has entered fresh network and mount namespaces, in which
// /etc/resolv.conf names only 127.0.0.1 and the loopback is up. Threads that body starts inherit both,
// the rest of the process keeps its own view, and nothing the system resolver sends can leave the machine.
// Returns why it could not (needs root), or an empty text when body ran.
std::string RunWithIsolatedResolver(const std::function<void()>& body);

// A name server on 127.0.0.1:53 (of the namespace it is built in) that answers every query with
// "no such name" (RCODE 3); while held it sits on the queries it has taken until Release().
class NxDomainResponder final {
public:
    explicit NxDomainResponder(bool hold);
    ~NxDomainResponder();
    NxDomainResponder(const NxDomainResponder&) = delete;
    NxDomainResponder& operator=(const NxDomainResponder&) = delete;

    bool IsListening() const { return m_socket.IsOpen(); }
    int QueriesSeen() const { return m_queries.load(); }
    void Release();

private:
    void Run();
    bool WaitUnlessHeld();

    Socket m_socket;
    CancelToken m_stop;
    std::atomic<int> m_queries{0};
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_hold;
    std::thread m_thread;
};

}  // namespace lp::test
