#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CancelToken.h"
#include "core/IpAddress.h"
#include "core/Ipv4.h"

namespace lp {

enum class LookupStatus { Ok, NotFound, Cancelled };

struct AddressLookup {
    LookupStatus status = LookupStatus::NotFound;
    Ipv4 address = 0;
};

// The first IPv4 address of a host name or dotted address (system resolver: hosts file, DNS).
// The system call cannot be interrupted, so it runs on a helper thread and a Stop returns at once.
// Strict dotted text is read without any lookup, so it gives its address even after a Stop.
AddressLookup LookupIPv4(const std::string& name, const CancelToken& cancel);
// The same for a target parsed at the edge: its address as it is, or the lookup of its name. An IPv6
// address is NotFound here, as is a name with no IPv4 address.
AddressLookup LookupIPv4(const Target& target, const CancelToken& cancel);

// Which family a name's address is taken from.
enum class FamilyPreference : std::uint8_t {
    Any,       // IPv4, and IPv6 when the name has no IPv4 address
    PreferV6,  // IPv6, and IPv4 when the name has no IPv6 address
    V4Only,
    V6Only,
};
// The families a name's addresses are taken from under preference, in the order they are tried.
std::vector<IpAddress::Family> FamiliesInOrder(FamilyPreference preference);
// Whether an address of family may be used under preference (a literal the user typed is used as it is
// unless the preference forbids its family).
bool FamilyAllowed(FamilyPreference preference, IpAddress::Family family);

struct IpLookup {
    LookupStatus status = LookupStatus::NotFound;
    IpAddress address;
};
// The address of a target of either family: an address as it is (NotFound when the preference forbids its
// family), a name by the system resolver, one family after the other as the preference orders them, so that
// Any finds exactly the IPv4 address LookupIPv4 finds. An empty text is NotFound.
IpLookup LookupAddress(const Target& target, FamilyPreference preference, const CancelToken& cancel);

struct IpLookups {
    LookupStatus status = LookupStatus::NotFound;
    std::vector<IpAddress> addresses;
};
// Every address of a target that the preference allows, for a client that tries one after another: an
// address as it is, a name's addresses of the preferred family (IPv4 for Any) first, each family in the
// system resolver's order. Ok only with at least one address.
IpLookups LookupAddresses(const Target& target, FamilyPreference preference, const CancelToken& cancel);

struct NameLookup {
    LookupStatus status = LookupStatus::NotFound;
    std::string name;
};
// The official name of an address (reverse lookup); NotFound when it has none.
NameLookup LookupHostName(Ipv4 address, const CancelToken& cancel);
NameLookup LookupHostName(const IpAddress& address, const CancelToken& cancel);

// A reverse lookup started on the lookup pool, for a caller that waits on many at once with one poll: Fd()
// turns readable once the answer is in. Without a pool the lookup has run in Start, and Ready() holds at
// once. Destroying it abandons the lookup (a queued one is taken back, a running one finishes unheard).
class PendingNameLookup final {
public:
    static PendingNameLookup Start(const IpAddress& address);
    ~PendingNameLookup();
    PendingNameLookup(PendingNameLookup&&) noexcept = default;
    PendingNameLookup& operator=(PendingNameLookup&&) noexcept = default;

    // -1 once the answer needs no waiting for.
    int Fd() const noexcept;
    bool Ready() const;
    // The answer; only once Ready().
    NameLookup Take();

    struct Shared;

private:
    PendingNameLookup() = default;

    std::shared_ptr<Shared> m_shared;
    std::optional<std::uint64_t> m_ticket;
    std::optional<NameLookup> m_done;  // ran on this thread
};

// A host entry of the system's host lookup as gethostbyname and gethostbyaddr give it.
struct HostEntryLookup {
    LookupStatus status = LookupStatus::NotFound;
    std::string officialName;
    std::vector<std::string> aliases;
    std::vector<IpAddress> addresses;
};
// The entry of a host name (its addresses of the family preference puts first, or of the other family when
// it has none there and preference allows it), or of an address (reverse lookup).
HostEntryLookup LookupHostEntry(const std::string& name, const CancelToken& cancel,
                                FamilyPreference preference = FamilyPreference::Any);
HostEntryLookup LookupHostEntry(Ipv4 address, const CancelToken& cancel);
HostEntryLookup LookupHostEntry(const IpAddress& address, const CancelToken& cancel);
// The entry of a target: of its address when it is one, else of its name.
HostEntryLookup LookupHostEntry(const Target& target, const CancelToken& cancel,
                                FamilyPreference preference = FamilyPreference::Any);

// The system's service name of a port ("smtp"), or the port in decimal when it has none.
// protocol is "tcp" or "udp".
std::string ServiceName(std::uint16_t port, const char* protocol = "tcp");

// This computer's host name.
std::string LocalHostName();

}  // namespace lp
