#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mib/MibTables.h"
#include "mib/MibTypes.h"

namespace lp::mib {

// Where the tables come from: each source gives its raw bytes (a /proc file, an rtnetlink dump), or
// nullopt with errno's value. Tests hand in sample bytes; System() reads the running kernel.
struct TableSources {
    using Read = std::function<std::optional<std::string>(int& error)>;
    Read snmp;        // /proc/net/snmp
    Read tcp;         // /proc/net/tcp
    Read udp;         // /proc/net/udp
    Read links;       // RTM_GETLINK dump
    Read routes;      // RTM_GETROUTE dump
    Read neighbours;  // RTM_GETNEIGH dump
    // The IPv6 tables, which MIB-II does not describe. A source left empty, or a file the kernel does not
    // have (one without IPv6), is an empty table.
    Read tcp6;     // /proc/net/tcp6
    Read udp6;     // /proc/net/udp6
    Read snmp6;    // /proc/net/snmp6
    Read routes6;  // RTM_GETROUTE dump of AF_INET6
    static TableSources System();
};

}  // namespace lp::mib

// The management-table layer: Get and GetNext over MIB-II objects (RFC 1213) answered from one snapshot
// of the kernel's tables. InitAgent starts a snapshot; each source is read once, when a request first
// reaches its part of the tree, and kept until the next InitAgent, so a walk sees one state of the table
// it walks. One object per run or page worker; no locks, nothing shared between objects.
class CMibAccess final {
public:
    CMibAccess();
    explicit CMibAccess(lp::mib::TableSources sources);

    // Starts a new snapshot. False when the kernel's tables cannot be read at all.
    [[nodiscard]] bool InitAgent();

    // Fills every binding's value from its exact name. False when one has no such object or its source
    // failed: status is noSuchName (2) or genErr (5), index the failing binding (1-based); the bindings
    // before it are filled.
    [[nodiscard]] bool Get(std::vector<lp::mib::VarBind>& bindings, lp::mib::ErrorStatus& status);
    // Replaces the binding's name and value by those of the next object in lexicographic order. At the
    // end of the tree: false with noSuchName, the binding unchanged.
    [[nodiscard]] bool GetNext(lp::mib::VarBind& binding, lp::mib::ErrorStatus& status);

    // The IPv6 tables of the same snapshot, read when first asked for; nullptr when a source failed.
    const std::vector<lp::mib::Socket6Entry>* Tcp6();
    const std::vector<lp::mib::Socket6Entry>* Udp6();
    const lp::mib::SnmpCounters* Snmp6();
    const std::vector<lp::mib::Route6>* Routes6();

    // The system error of the last source that could not be read.
    int LastError() const { return m_lastError; }

private:
    enum Source : std::size_t { kSnmp, kTcp, kUdp, kLinks, kRoutes, kNeighbours, kSourceCount };
    struct Region {
        lp::mib::Oid low;   // first object of the region
        lp::mib::Oid high;  // first object after it
        Source source;
    };
    // Where the last GetNext answer lies, so that a walk asking for the object after it steps on
    // rather than searching the table again.
    struct Cursor {
        std::size_t region = 0;
        std::size_t position = 0;
    };
    static const std::vector<Region>& Regions();
    const lp::mib::Objects* Load(Source source);
    bool StepOn(lp::mib::VarBind& binding);
    template <typename Table>
    const Table* Load6(std::optional<Table>& slot, const lp::mib::TableSources::Read& read,
                       Table (*parse)(std::string_view));

    struct Ipv6Snapshot {
        std::optional<std::vector<lp::mib::Socket6Entry>> tcp;
        std::optional<std::vector<lp::mib::Socket6Entry>> udp;
        std::optional<lp::mib::SnmpCounters> snmp;
        std::optional<std::vector<lp::mib::Route6>> routes;
    };

    lp::mib::TableSources m_sources;
    std::array<std::optional<lp::mib::Objects>, kSourceCount> m_snapshot;
    std::optional<Cursor> m_cursor;
    Ipv6Snapshot m_ipv6;
    int m_lastError = 0;
};
