#include "mib/MibAccess.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "mib/Netlink.h"
#include "mib/ProcParsers.h"
#include "mib/SystemTables.h"

namespace lp::mib {
namespace {

// The files of the calling thread's own network namespace: /proc/net follows the process's first
// thread, which a worker that entered another namespace does not share.
TableSources::Read ProcFile(const char* name) {
    return [name](int& error) {
        std::optional<std::string> bytes =
            ReadProcFile((std::string("/proc/thread-self/net/") + name).c_str(), error);
        if (!bytes && error == ENOENT) {
            bytes = ReadProcFile((std::string("/proc/net/") + name).c_str(), error);
        }
        return bytes;
    };
}

TableSources::Read Dump(std::uint16_t type, std::uint8_t family) {
    return [type, family](int& error) -> std::optional<std::string> {
        std::optional<std::string> bytes = NetlinkExchange(DumpRequest(type, family), error);
        // A kernel without IPv6 has no such table: an empty dump, not a failure.
        if (!bytes && family == AF_INET6 && error == EAFNOSUPPORT) {
            return std::string();
        }
        return bytes;
    };
}

}  // namespace

TableSources TableSources::System() {
    return TableSources{ProcFile("snmp"),
                        ProcFile("tcp"),
                        ProcFile("udp"),
                        Dump(RTM_GETLINK, AF_UNSPEC),
                        Dump(RTM_GETROUTE, AF_INET),
                        Dump(RTM_GETNEIGH, AF_INET),
                        ProcFile("tcp6"),
                        ProcFile("udp6"),
                        ProcFile("snmp6"),
                        Dump(RTM_GETROUTE, AF_INET6)};
}

}  // namespace lp::mib

using lp::mib::ErrorStatus;
using lp::mib::Objects;
using lp::mib::Oid;
using lp::mib::VarBind;

CMibAccess::CMibAccess() : CMibAccess(lp::mib::TableSources::System()) {}

CMibAccess::CMibAccess(lp::mib::TableSources sources) : m_sources(std::move(sources)) {}

bool CMibAccess::InitAgent() {
    m_snapshot = {};
    m_cursor.reset();
    m_ipv6 = {};
    // The protocol counters are small and read at once: a kernel without them has no tables to give.
    // The other sources are read when a request first reaches them.
    return Load(kSnmp) != nullptr;
}

const std::vector<CMibAccess::Region>& CMibAccess::Regions() {
    // The parts of the tree in order, each with the source that answers it; the scalars of /proc/net/snmp
    // lie around the tables of the ip, tcp and udp groups.
    static const std::vector<Region> regions{
        {{1, 3, 6, 1, 2, 1, 2}, {1, 3, 6, 1, 2, 1, 3}, kLinks},
        {{1, 3, 6, 1, 2, 1, 4}, {1, 3, 6, 1, 2, 1, 4, 21}, kSnmp},
        {{1, 3, 6, 1, 2, 1, 4, 21}, {1, 3, 6, 1, 2, 1, 4, 22}, kRoutes},
        {{1, 3, 6, 1, 2, 1, 4, 22}, {1, 3, 6, 1, 2, 1, 4, 23}, kNeighbours},
        {{1, 3, 6, 1, 2, 1, 4, 23}, {1, 3, 6, 1, 2, 1, 6, 13}, kSnmp},
        {{1, 3, 6, 1, 2, 1, 6, 13}, {1, 3, 6, 1, 2, 1, 6, 14}, kTcp},
        {{1, 3, 6, 1, 2, 1, 6, 14}, {1, 3, 6, 1, 2, 1, 7, 5}, kSnmp},
        {{1, 3, 6, 1, 2, 1, 7, 5}, {1, 3, 6, 1, 2, 1, 7, 6}, kUdp},
    };
    return regions;
}

const Objects* CMibAccess::Load(Source source) {
    std::optional<Objects>& slot = m_snapshot[source];
    if (slot) {
        return &*slot;
    }
    using namespace lp::mib;
    const TableSources::Read* reads[] = {&m_sources.snmp,  &m_sources.tcp,    &m_sources.udp,
                                         &m_sources.links, &m_sources.routes, &m_sources.neighbours};
    int error = 0;
    const std::optional<std::string> bytes = (*reads[source])(error);
    if (!bytes) {
        m_lastError = error;
        return nullptr;
    }
    switch (source) {
        case kSnmp:
            slot = Objects(SnmpEntries(ParseProcSnmp(*bytes)));
            break;
        case kTcp:
            slot = TcpConnObjects(ParseProcSockets(*bytes));
            break;
        case kUdp:
            slot = UdpObjects(ParseProcSockets(*bytes));
            break;
        case kLinks:
            slot = InterfaceObjects(ParseLinks(*bytes));
            break;
        case kRoutes:
            slot = RouteObjects(ParseRoutes(*bytes));
            break;
        default:
            slot = ArpObjects(ParseNeighbours(*bytes));
            break;
    }
    return &*slot;
}

bool CMibAccess::Get(std::vector<VarBind>& bindings, ErrorStatus& status) {
    status = {};
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        VarBind& binding = bindings[i];
        const auto& regions = Regions();
        const auto region = std::find_if(regions.begin(), regions.end(), [&binding](const Region& r) {
            return r.low <= binding.name && binding.name < r.high;
        });
        const Objects* objects = region == regions.end() ? nullptr : Load(region->source);
        if (region != regions.end() && objects == nullptr) {
            status = {lp::mib::kGenErr, static_cast<std::uint32_t>(i + 1)};
            return false;
        }
        const std::size_t found = objects == nullptr ? 0 : objects->LowerBound(binding.name);
        if (objects == nullptr || found == objects->Size() || objects->Compare(found, binding.name) != 0) {
            status = {lp::mib::kNoSuchName, static_cast<std::uint32_t>(i + 1)};
            return false;
        }
        objects->Fill(found, binding);
    }
    return true;
}

bool CMibAccess::StepOn(VarBind& binding) {
    if (!m_cursor) {
        return false;
    }
    const Region& region = Regions()[m_cursor->region];
    const Objects& objects = *m_snapshot[region.source];
    const std::size_t next = m_cursor->position + 1;
    if (objects.Compare(m_cursor->position, binding.name) != 0 || next == objects.Size() ||
        objects.Compare(next, region.high) >= 0) {
        return false;
    }
    objects.Fill(next, binding);
    m_cursor->position = next;
    return true;
}

bool CMibAccess::GetNext(VarBind& binding, ErrorStatus& status) {
    status = {};
    if (StepOn(binding)) {
        return true;
    }
    m_cursor.reset();
    const auto& regions = Regions();
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const Region& region = regions[r];
        if (!(binding.name < region.high)) {
            continue;
        }
        const Objects* objects = Load(region.source);
        if (objects == nullptr) {
            status = {lp::mib::kGenErr, 1};
            return false;
        }
        // From in front of the region its first object, else the first one after the name.
        const std::size_t next =
            binding.name < region.low ? objects->LowerBound(region.low) : objects->UpperBound(binding.name);
        if (next != objects->Size() && objects->Compare(next, region.high) < 0) {
            objects->Fill(next, binding);
            m_cursor = Cursor{r, next};
            return true;
        }
    }
    status = {lp::mib::kNoSuchName, 1};
    return false;
}

template <typename Table>
const Table* CMibAccess::Load6(std::optional<Table>& slot, const lp::mib::TableSources::Read& read,
                               Table (*parse)(std::string_view)) {
    if (slot) {
        return &*slot;
    }
    int error = 0;
    std::optional<std::string> bytes = read ? read(error) : std::string();
    // /proc/net/tcp6 and its kin exist only where the kernel has IPv6.
    if (!bytes && error == ENOENT) {
        bytes = std::string();
    }
    if (!bytes) {
        m_lastError = error;
        return nullptr;
    }
    slot = parse(*bytes);
    return &*slot;
}

const std::vector<lp::mib::Socket6Entry>* CMibAccess::Tcp6() {
    return Load6(m_ipv6.tcp, m_sources.tcp6, &lp::mib::ParseProcSockets6);
}

const std::vector<lp::mib::Socket6Entry>* CMibAccess::Udp6() {
    return Load6(m_ipv6.udp, m_sources.udp6, &lp::mib::ParseProcSockets6);
}

const lp::mib::SnmpCounters* CMibAccess::Snmp6() {
    return Load6(m_ipv6.snmp, m_sources.snmp6, &lp::mib::ParseProcSnmp6);
}

const std::vector<lp::mib::Route6>* CMibAccess::Routes6() {
    return Load6(m_ipv6.routes, m_sources.routes6, &lp::mib::ParseRoutes6);
}
