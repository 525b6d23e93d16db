#include "tools/connections/engine/ConnectionsText.h"

#include <netdb.h>
#include <netinet/in.h>

#include <array>
#include <ctime>
#include <mutex>

#include "core/HostLookup.h"
#include "core/MessageFormat.h"
#include "core/SafeText.h"

namespace lp::connections {
namespace {

constexpr Ipv4 kLoopback = 0x7F000001;

// getservent walks one stream shared by the whole process.
std::mutex g_serviceDatabase;

std::string EndPoint(const std::string& host, const std::string& port) {
    return host + ":" + port;
}

bool IsUnspecified(Ipv4 address) {
    return address == 0;
}

bool IsUnspecified(const IpAddress& address) {
    return address == IpAddress::FromV6({});
}

// ::1, and 127.0.0.1 seen through a dual-stack socket (::ffff:127.0.0.1).
bool IsLoopback(const IpAddress& address) {
    IpAddress::V6Bytes loopback{};
    loopback[15] = 1;
    IpAddress::V6Bytes mapped{};
    mapped[10] = mapped[11] = 0xFF;
    mapped[12] = 127;
    mapped[15] = 1;
    return address == IpAddress::FromV6(loopback) || address == IpAddress::FromV6(mapped);
}

bool IsLoopback(Ipv4 address) {
    return address == kLoopback;
}

template <typename Address>
ListRow TcpRowOf(const BasicConnection<Address>& connection, EndPointNames& hosts,
                 const ServiceNames& services) {
    std::string local;
    if (connection.localAddress && connection.localPort) {
        local = EndPoint(hosts.LocalHost(*connection.localAddress), services.Name(*connection.localPort));
    }
    std::string remote;
    if (connection.remoteAddress && connection.remotePort) {
        const std::string port =
            IsUnspecified(*connection.remoteAddress) ? "0" : services.Name(*connection.remotePort);
        remote = EndPoint(hosts.RemoteHost(*connection.remoteAddress), port);
    }
    return {"TCP", std::move(local), std::move(remote), connection.state ? StateName(*connection.state) : ""};
}

template <typename Address>
ListRow UdpRowOf(const BasicConnection<Address>& connection, EndPointNames& hosts,
                 const ServiceNames& services) {
    std::string local;
    if (connection.localAddress && connection.localPort) {
        local = EndPoint(hosts.LocalHost(*connection.localAddress), services.Name(*connection.localPort));
    }
    return {"UDP", std::move(local), "*:*", ""};
}

// The name a reverse lookup finds, else the literal; each address asked once per poll.
template <typename Key, typename Address>
std::string Named(std::map<Key, std::string>& names, const Key& key, const Address& address,
                  const std::string& literal, const CancelToken& cancel) {
    const auto known = names.find(key);
    if (known != names.end()) {
        return known->second;
    }
    const NameLookup lookup = LookupHostName(address, cancel);
    // A stopped lookup is not remembered: the run ends before its row is shown.
    if (lookup.status == LookupStatus::Cancelled) {
        return literal;
    }
    std::string name = lookup.status == LookupStatus::Ok && !lookup.name.empty()
                           ? SafeText(lookup.name, LineEnds::Escape)
                           : literal;
    return names.emplace(key, std::move(name)).first->second;
}

}  // namespace

const ListRow& Columns() {
    static const ListRow columns{"Protocol", "Local Address", "Remote Address", "Current State"};
    return columns;
}

std::string StateName(std::uint32_t state) {
    static const std::array<const char*, 13> names{
        "?",         "CLOSED",     "LISTENING", "SYN_SENT", "SEN_RECEIVED", "ESTABLISHED", "FIN_WAIT",
        "FIN_WAIT2", "CLOSE_WAIT", "LAST_ACK",  "CLOSING",  "TIME_WAIT",    "DELETE_TCB"};
    if (state < names.size()) {
        return names[state];
    }
    return Printf("UNKNOWN(%u)", state);
}

ServiceNames::ServiceNames(const char* protocol) {
    const std::lock_guard lock(g_serviceDatabase);
    ::setservent(1);
    servent entry{};
    servent* found = nullptr;
    std::array<char, 4096> buffer{};
    while (::getservent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        if (found->s_proto != nullptr && std::string_view(found->s_proto) == protocol) {
            // The first entry for a port is the one getservbyport gives.
            m_names.emplace(ntohs(static_cast<std::uint16_t>(found->s_port)), found->s_name);
        }
    }
    ::endservent();
}

std::string ServiceNames::Name(std::uint16_t port) const {
    const auto found = m_names.find(port);
    return found == m_names.end() ? std::to_string(port) : SafeText(found->second, LineEnds::Escape);
}

EndPointNames::EndPointNames(const CancelToken& cancel)
    : m_cancel(cancel), m_hostName(SafeText(LocalHostName(), LineEnds::Escape)) {}

std::string EndPointNames::LocalHost(Ipv4 address) {
    return IsUnspecified(address) || IsLoopback(address) ? m_hostName : Lookup(address);
}

std::string EndPointNames::RemoteHost(Ipv4 address) {
    if (IsUnspecified(address)) {
        return "0.0.0.0";
    }
    return IsLoopback(address) ? "localhost" : Lookup(address);
}

std::string EndPointNames::LocalHost(const IpAddress& address) {
    return IsUnspecified(address) || IsLoopback(address) ? m_hostName : Lookup(address);
}

std::string EndPointNames::RemoteHost(const IpAddress& address) {
    if (IsUnspecified(address)) {
        return "[::]";
    }
    return IsLoopback(address) ? "localhost" : Lookup(address);
}

std::string EndPointNames::Lookup(Ipv4 address) {
    return Named(m_names, address, address, ToDotted(address), m_cancel);
}

std::string EndPointNames::Lookup(const IpAddress& address) {
    return Named(m_names6, address.Bytes(), address, "[" + address.ToString() + "]", m_cancel);
}

ListRow TcpRow(const Connection& connection, EndPointNames& hosts, const ServiceNames& services) {
    return TcpRowOf(connection, hosts, services);
}

ListRow UdpRow(const Connection& connection, EndPointNames& hosts, const ServiceNames& services) {
    return UdpRowOf(connection, hosts, services);
}

ListRow TcpRow(const Connection6& connection, EndPointNames& hosts, const ServiceNames& services) {
    return TcpRowOf(connection, hosts, services);
}

ListRow UdpRow(const Connection6& connection, EndPointNames& hosts, const ServiceNames& services) {
    return UdpRowOf(connection, hosts, services);
}

ListRow StartRow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "*** %H:%M:%S ***", &local);
    return {"Start:", text, "", ""};
}

std::string Report(const std::vector<ListRow>& rows) {
    std::string text = std::string(kTitle) + "\r\n\r\n";
    ListToText(text, Columns(), rows);
    return text;
}

}  // namespace lp::connections
