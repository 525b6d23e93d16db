#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Deadline.h"
#include "core/ReplyBound.h"
#include "core/Socket.h"
#include "tools/servicescan/engine/ProbeLine.h"
#include "tools/servicescan/engine/ServiceScanEngine.h"

namespace lp::servicescan {

// The services tried on one address, as a state machine the scan's single poll drives: connect within
// the address's share of rounds, then the probe's dialogue, then the next service. It never blocks.
class AddressProbe final {
public:
    AddressProbe(const IpAddress& address, const Options& options, const Sinks& sinks);

    // Starts the first service; false when no socket could be made (the run ends).
    [[nodiscard]] bool Begin();
    // The descriptor to wait on and for what; no descriptor once Done().
    int Fd() const noexcept { return m_socket.Fd(); }
    short Events() const noexcept;
    Deadline Until() const noexcept { return m_until; }
    // The descriptor reported events, or the deadline passed. False when no socket could be made.
    [[nodiscard]] bool OnReady();
    [[nodiscard]] bool OnTimeout();

    // errno of the socket that could not be made, once a call has returned false.
    int SocketError() const noexcept { return m_socket.LastError(); }
    const IpAddress& Address() const noexcept { return m_address; }
    bool Done() const noexcept { return m_state == State::Done; }
    // The rows found, in the order of the services; the rows stay with the probe no longer.
    std::vector<Row> TakeRows() {
        std::vector<Row> rows;
        rows.swap(m_rows);
        return rows;
    }

private:
    enum class State { Connecting, Sending, Reading, Done };

    bool StartService();
    bool NextService();
    bool OnConnected();
    bool Apply(const ProbeStep& step);
    bool SendPending();
    bool ReadWaiting();
    bool LineDone();
    bool Finish(bool recognised);
    void WaitRead();
    void AppendLog(std::string_view text);

    const IpAddress m_address;
    const Options& m_options;
    const Sinks& m_sinks;
    std::vector<Service> m_services;
    std::size_t m_next = 0;  // the service to try after the current one
    Service m_service = Service::Smtp;
    int m_roundsLeft = kConnectRounds;

    State m_state = State::Done;
    Socket m_socket;
    Deadline m_until = Deadline::Never();
    std::unique_ptr<Probe> m_probe;
    std::string m_pending;  // what is still to be sent
    std::optional<bool> m_afterSend;
    LineReader m_reader;
    ReplyBound m_reply;  // of the reply being read
    std::string m_log;
    bool m_logCut = false;
    std::vector<Row> m_rows;
};

}  // namespace lp::servicescan
