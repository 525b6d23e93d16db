#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "core/CancelToken.h"
#include "core/Ipv4.h"
#include "core/ListToText.h"
#include "tools/connections/engine/ConnectionsEngine.h"

namespace lp::connections {

inline constexpr const char* kTitle = "Active Connections";

// "Protocol", "Local Address", "Remote Address", "Current State".
const ListRow& Columns();

// The name of a tcpConnState value (RFC 1213: 9 lastAck, 10 closing); "DELETE_TCB" for 12 and
// "UNKNOWN(n)" for a value with no name.
std::string StateName(std::uint32_t state);

// The system's service names of one protocol ("tcp" or "udp"), read once: a poll of thousands of
// connections asks the service database once, not once per port.
class ServiceNames final {
public:
    explicit ServiceNames(const char* protocol);
    // The service registered for the port, or the port in decimal.
    std::string Name(std::uint16_t port) const;

private:
    std::unordered_map<std::uint16_t, std::string> m_names;
};

// Names the end points of one poll: each address is looked up once, whatever number of rows holds it.
class EndPointNames final {
public:
    explicit EndPointNames(const CancelToken& cancel);

    // Local rule: 0.0.0.0 and 127.0.0.1 are this computer's host name.
    std::string LocalHost(Ipv4 address);
    // Remote rule: 0.0.0.0 stays 0.0.0.0, 127.0.0.1 is "localhost".
    std::string RemoteHost(Ipv4 address);
    // The same rules for IPv6, :: and ::1 standing for 0.0.0.0 and 127.0.0.1; an address without a name
    // is shown in brackets (RFC 5952 section 6), so that the port after it cannot be read as part of it.
    std::string LocalHost(const IpAddress& address);
    std::string RemoteHost(const IpAddress& address);

private:
    std::string Lookup(Ipv4 address);
    std::string Lookup(const IpAddress& address);

    const CancelToken& m_cancel;
    std::string m_hostName;
    std::map<Ipv4, std::string> m_names;
    std::map<IpAddress::V6Bytes, std::string> m_names6;
};

// The list row of a connection: "TCP" or "UDP", "host:service" for each end point ("*:*" for UDP's
// remote end, "0" for the port of a remote 0.0.0.0), the state name (empty for UDP).
ListRow TcpRow(const Connection& connection, EndPointNames& hosts, const ServiceNames& services);
ListRow UdpRow(const Connection& connection, EndPointNames& hosts, const ServiceNames& services);
ListRow TcpRow(const Connection6& connection, EndPointNames& hosts, const ServiceNames& services);
ListRow UdpRow(const Connection6& connection, EndPointNames& hosts, const ServiceNames& services);
// The row that opens each poll of a repeating run: "Start:" and "*** HH:MM:SS ***" (local time).
ListRow StartRow();

// The title, an empty line, then the list.
std::string Report(const std::vector<ListRow>& rows);

}  // namespace lp::connections
