#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/Deadline.h"
#include "core/IpAddress.h"
#include "core/Socket.h"
#include "dns/DnsStream.h"
#include "dns/DnsTransport.h"

namespace lp {

// One DNS conversation over TCP: the query out with its length prefix, whole messages in (RFC 7766 8).
// Every wait ends at once on the cancel handle.
class DnsTcpStream final {
public:
    explicit DnsTcpStream(const CancelToken& cancel) : m_cancel(cancel) {}

    // Connects and sends the query, both before `wait`; `whole` as for Next.
    [[nodiscard]] DnsQueryStatus Open(const IpAddress& server, std::uint16_t port, std::string_view query,
                                      Deadline wait, Deadline whole);
    // The next whole message, which must come before `wait`; `whole` is the limit of the exchange, which
    // tells an expired exchange (BudgetSpent) from a silent server (NoReply).
    [[nodiscard]] DnsQueryStatus Next(std::vector<std::uint8_t>& message, Deadline wait, Deadline whole);

    int Error() const noexcept { return m_socket.LastError(); }

private:
    DnsQueryStatus FromIo(IoStatus status, Deadline whole) const;

    const CancelToken& m_cancel;
    Socket m_socket;
    DnsStreamReader m_reader;
};

}  // namespace lp
