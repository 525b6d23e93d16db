#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/Deadline.h"
#include "core/IpAddress.h"
#include "core/ReplyBound.h"
#include "core/Socket.h"
#include "tools/portscan/engine/PortScanEngine.h"

namespace lp::portscan {

// What a UDP probe waits for an answer: 300 receive tries 10 ms apart.
inline constexpr std::chrono::milliseconds kUdpWait{300 * 10};
// The TCP wait is counted in rounds of this length.
inline constexpr std::chrono::seconds kRound{1};
// Bytes of a response kept, before the first zero byte.
inline constexpr std::size_t kResponseLimit = 255;

// One port of one address as a small state machine on a non-blocking socket, for a caller that waits on
// many of them with one poll: Start, then OnReady when Fd() shows Events(), or OnExpired once Until() has
// passed, until Settled().
//
// TCP: the connect and, with the response asked for, the wait for the first bytes share a budget of
// whole one-second rounds, each round used up whatever it ends with; a budget of 0 has no limit. The
// response, one receive, waits no longer than options.responseWait either.
// UDP: one space is sent to the connected socket; an answer within kUdpWait shows the port open, an ICMP
// port unreachable (ECONNREFUSED) settles it as not open at once, every other failure waits on.
class PortProbe final {
public:
    enum class State { Connecting, Reading, Answering, Open, NotOpen, NoSocket };

    // spare: a socket of the same protocol that an earlier probe was refused on (TakeSpare), used instead
    // of a new one.
    PortProbe(const IpAddress& address, std::uint16_t port, const Options& options, Socket spare = Socket());

    State GetState() const { return m_state; }
    bool Settled() const {
        return m_state == State::Open || m_state == State::NotOpen || m_state == State::NoSocket;
    }
    int Fd() const { return m_socket.Fd(); }
    short Events() const;
    Deadline Until() const { return m_until; }
    // errno of a socket that could not be made or had no local port to connect from (NoSocket).
    int SocketError() const { return m_socket.LastError(); }

    void OnReady();
    void OnExpired();
    // Stop: a port that took the connection is open, listed with what of its response is waiting; any
    // other probe stays unsettled.
    void OnStop();

    // The open port's row; only once Open.
    Row TakeRow();
    // Once refused, the socket, ready to connect again; a closed socket otherwise.
    Socket TakeSpare();

private:
    using Clock = Deadline::Clock;

    void StartTcp();
    void StartUdp();
    void OnConnectReady();
    void OnConnected();
    void Receive();
    // Rounds of the budget that the connect used: every round begun counts whole.
    std::uint32_t RoundsUsed(Clock::time_point now) const;
    void Finish(State state);

    Row m_row;
    std::uint32_t m_budget;  // one-second rounds; 0: no limit
    bool m_showResponse;
    ReplyBound m_response;
    Socket m_socket;
    bool m_spare = false;
    State m_state = State::NotOpen;
    Clock::time_point m_started;
    Deadline m_until = Deadline::Never();
};

}  // namespace lp::portscan
