#include "core/HostLookup.h"

#include <algorithm>

#include <arpa/inet.h>
#include <limits.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/LookupPool.h"
#include "core/SafeText.h"
#include "core/SockAddr.h"
#include "core/Socket.h"

namespace lp {
namespace {

// Where a helper thread leaves its result. A Stop lets the caller leave before the helper is done, so
// both hold this through a shared_ptr and the descriptor lives as long as the later of the two.
template <class Result>
class Handoff final {
public:
    Handoff() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Handoff() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    int Fd() const noexcept { return m_fd; }

    void Deliver(Result result) {
        {
            const std::lock_guard lock(m_mutex);
            m_result = std::move(result);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
    }

    Result Take() {
        const std::lock_guard lock(m_mutex);
        return std::move(m_result);
    }

private:
    int m_fd = -1;
    std::mutex m_mutex;
    Result m_result;
};

// getaddrinfo and getnameinfo cannot be interrupted, so they run on the program's lookup pool; the caller
// waits for the answer or a Stop, whichever comes first. After a Stop a queued lookup is taken back and a
// running one finishes on its own, its result dropped with the handoff.
template <class Result, class Work>
Result RunCancellable(Work work, const CancelToken& cancel) {
    Result result;
    result.status = LookupStatus::Cancelled;
    if (cancel.IsCancelled()) {
        return result;
    }
    auto handoff = std::make_shared<Handoff<Result>>();
    if (handoff->Fd() < 0) {
        return work();
    }
    const auto ticket = LookupPool::Submit(
        [handoff, work, dropped = result](bool run) { handoff->Deliver(run ? work() : dropped); });
    if (!ticket) {
        return work();
    }
    switch (WaitFor(handoff->Fd(), POLLIN, cancel, Deadline::Never())) {
        case IoStatus::Ok:
            return handoff->Take();
        case IoStatus::Cancelled:
            LookupPool::Withdraw(*ticket);
            return result;
        default:
            result.status = LookupStatus::NotFound;
            return result;
    }
}

// Up to most addresses of family (both when none is given) that the system resolver gives name, in its own
// order.
std::vector<IpAddress> ResolveFamily(const std::string& name, std::optional<IpAddress::Family> family,
                                     std::size_t most) {
    addrinfo hints{};
    hints.ai_family = family ? SocketFamily(*family) : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address instead of one per socket type
    addrinfo* list = nullptr;
    std::vector<IpAddress> found;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) {
        return found;
    }
    for (const addrinfo* entry = list; entry != nullptr && found.size() < most; entry = entry->ai_next) {
        SockAddr sa;
        if (entry->ai_addrlen > sizeof sa.storage) {
            continue;
        }
        std::memcpy(&sa.storage, entry->ai_addr, entry->ai_addrlen);
        sa.length = entry->ai_addrlen;
        const auto address = sa.Address();
        if (address && (!family || address->GetFamily() == *family) &&
            std::find(found.begin(), found.end(), *address) == found.end()) {
            found.push_back(*address);
        }
    }
    ::freeaddrinfo(list);
    return found;
}

// The first address of the first family in the preference's order that has one.
IpLookup ResolveName(const std::string& name, FamilyPreference preference) {
    for (const IpAddress::Family family : FamiliesInOrder(preference)) {
        if (const std::vector<IpAddress> found = ResolveFamily(name, family, 1); !found.empty()) {
            return {LookupStatus::Ok, found.front()};
        }
    }
    return {};
}

// Every address of the families the preference allows, the preferred family's first.
IpLookups ResolveEveryAddress(const std::string& name, FamilyPreference preference) {
    const std::vector<IpAddress::Family> order = FamiliesInOrder(preference);
    // Both families in one call: the resolver then asks for A and AAAA at once, not one after the other.
    const std::vector<IpAddress> found =
        ResolveFamily(name, order.size() == 1 ? std::optional(order.front()) : std::nullopt, SIZE_MAX);
    IpLookups lookup;
    for (const IpAddress::Family family : order) {
        std::copy_if(found.begin(), found.end(), std::back_inserter(lookup.addresses),
                     [family](const IpAddress& address) { return address.GetFamily() == family; });
    }
    lookup.status = lookup.addresses.empty() ? LookupStatus::NotFound : LookupStatus::Ok;
    return lookup;
}

NameLookup ResolveAddress(const IpAddress& address) {
    const SockAddr sa = SockAddr::From(address, 0);
    char host[NI_MAXHOST] = {};
    NameLookup lookup;
    if (::getnameinfo(sa.Get(), sa.length, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0) {
        lookup.status = LookupStatus::Ok;
        // A name from a hosts file or a name server is outside text: its control characters are shown.
        lookup.name = SafeText(host, LineEnds::Escape);
    }
    return lookup;
}

HostEntryLookup FromHostent(const hostent& entry) {
    HostEntryLookup lookup;
    lookup.status = LookupStatus::Ok;
    // Names from a hosts file or a name server are outside text, as in ResolveAddress.
    lookup.officialName = SafeText(entry.h_name != nullptr ? entry.h_name : "", LineEnds::Escape);
    for (char** alias = entry.h_aliases; alias != nullptr && *alias != nullptr; ++alias) {
        lookup.aliases.push_back(SafeText(*alias, LineEnds::Escape));
    }
    const bool v4 = entry.h_addrtype == AF_INET && entry.h_length == sizeof(in_addr);
    const bool v6 = entry.h_addrtype == AF_INET6 && entry.h_length == sizeof(in6_addr);
    for (char** address = entry.h_addr_list; (v4 || v6) && address != nullptr && *address != nullptr;
         ++address) {
        if (v4) {
            in_addr raw{};
            std::memcpy(&raw, *address, sizeof raw);
            lookup.addresses.push_back(IpAddress::FromV4(ntohl(raw.s_addr)));
        } else {
            IpAddress::V6Bytes raw{};
            std::memcpy(raw.data(), *address, raw.size());
            lookup.addresses.push_back(IpAddress::FromV6(raw));
        }
    }
    return lookup;
}

// Calls a reentrant hostent lookup, growing its buffer while it reports ERANGE.
template <class Call>
HostEntryLookup ResolveEntry(Call call) {
    std::vector<char> buffer(2048);
    for (;;) {
        hostent entry{};
        hostent* found = nullptr;
        int hostError = 0;
        const int error = call(entry, buffer, found, hostError);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr ? FromHostent(*found) : HostEntryLookup{};
    }
}

}  // namespace

HostEntryLookup LookupHostEntry(const std::string& name, const CancelToken& cancel,
                                FamilyPreference preference) {
    const auto work = [name, preference] {
        const auto byFamily = [&name](int family) {
            return ResolveEntry(
                [&name, family](hostent& entry, std::vector<char>& buffer, hostent*& found, int& hostError) {
                    return ::gethostbyname2_r(name.c_str(), family, &entry, buffer.data(), buffer.size(),
                                              &found, &hostError);
                });
        };
        HostEntryLookup entry;
        for (const IpAddress::Family family : FamiliesInOrder(preference)) {
            entry = byFamily(SocketFamily(family));
            if (entry.status == LookupStatus::Ok) {
                break;
            }
        }
        return entry;
    };
    return RunCancellable<HostEntryLookup>(work, cancel);
}

HostEntryLookup LookupHostEntry(Ipv4 address, const CancelToken& cancel) {
    const auto work = [address] {
        in_addr raw{};
        raw.s_addr = htonl(address);
        return ResolveEntry(
            [&raw](hostent& entry, std::vector<char>& buffer, hostent*& found, int& hostError) {
                return ::gethostbyaddr_r(&raw, sizeof raw, AF_INET, &entry, buffer.data(), buffer.size(),
                                         &found, &hostError);
            });
    };
    return RunCancellable<HostEntryLookup>(work, cancel);
}

AddressLookup LookupIPv4(const std::string& name, const CancelToken& cancel) {
    return LookupIPv4(Target::From(name), cancel);
}

AddressLookup LookupIPv4(const Target& target, const CancelToken& cancel) {
    const IpLookup found = LookupAddress(target, FamilyPreference::V4Only, cancel);
    return {found.status, found.status == LookupStatus::Ok ? found.address.V4() : 0};
}

std::vector<IpAddress::Family> FamiliesInOrder(FamilyPreference preference) {
    using enum IpAddress::Family;
    switch (preference) {
        case FamilyPreference::V4Only:
            return {V4};
        case FamilyPreference::V6Only:
            return {V6};
        case FamilyPreference::PreferV6:
            return {V6, V4};
        case FamilyPreference::Any:
            break;
    }
    return {V4, V6};
}

bool FamilyAllowed(FamilyPreference preference, IpAddress::Family family) {
    switch (preference) {
        case FamilyPreference::V4Only:
            return family == IpAddress::Family::V4;
        case FamilyPreference::V6Only:
            return family == IpAddress::Family::V6;
        default:
            return true;
    }
}

IpLookup LookupAddress(const Target& target, FamilyPreference preference, const CancelToken& cancel) {
    if (target.address) {
        return FamilyAllowed(preference, target.address->GetFamily())
                   ? IpLookup{LookupStatus::Ok, *target.address}
                   : IpLookup{};
    }
    if (target.text.empty()) {
        return {};
    }
    return RunCancellable<IpLookup>(
        [name = target.text, preference] { return ResolveName(name, preference); }, cancel);
}

IpLookups LookupAddresses(const Target& target, FamilyPreference preference, const CancelToken& cancel) {
    if (target.address || target.text.empty()) {
        const IpLookup one = LookupAddress(target, preference, cancel);
        return one.status == LookupStatus::Ok ? IpLookups{one.status, {one.address}}
                                              : IpLookups{one.status, {}};
    }
    return RunCancellable<IpLookups>(
        [name = target.text, preference] { return ResolveEveryAddress(name, preference); }, cancel);
}

HostEntryLookup LookupHostEntry(const IpAddress& address, const CancelToken& cancel) {
    if (!address.IsV6()) {
        return LookupHostEntry(address.V4(), cancel);
    }
    const auto work = [bytes = address.Bytes()] {
        return ResolveEntry(
            [&bytes](hostent& entry, std::vector<char>& buffer, hostent*& found, int& hostError) {
                return ::gethostbyaddr_r(bytes.data(), bytes.size(), AF_INET6, &entry, buffer.data(),
                                         buffer.size(), &found, &hostError);
            });
    };
    return RunCancellable<HostEntryLookup>(work, cancel);
}

HostEntryLookup LookupHostEntry(const Target& target, const CancelToken& cancel,
                                FamilyPreference preference) {
    return target.address ? LookupHostEntry(*target.address, cancel)
                          : LookupHostEntry(target.text, cancel, preference);
}

NameLookup LookupHostName(Ipv4 address, const CancelToken& cancel) {
    return LookupHostName(IpAddress::FromV4(address), cancel);
}

NameLookup LookupHostName(const IpAddress& address, const CancelToken& cancel) {
    return RunCancellable<NameLookup>([address] { return ResolveAddress(address); }, cancel);
}

struct PendingNameLookup::Shared final {
    Handoff<NameLookup> handoff;
};

PendingNameLookup PendingNameLookup::Start(const IpAddress& address) {
    PendingNameLookup pending;
    pending.m_shared = std::make_shared<Shared>();
    if (pending.m_shared->handoff.Fd() >= 0) {
        pending.m_ticket = LookupPool::Submit([shared = pending.m_shared, address](bool run) {
            NameLookup dropped;
            dropped.status = LookupStatus::Cancelled;
            shared->handoff.Deliver(run ? ResolveAddress(address) : dropped);
        });
    }
    if (!pending.m_ticket) {
        pending.m_done = ResolveAddress(address);
    }
    return pending;
}

PendingNameLookup::~PendingNameLookup() {
    if (m_ticket && m_shared) {
        LookupPool::Withdraw(*m_ticket);
    }
}

int PendingNameLookup::Fd() const noexcept {
    return m_done || !m_shared ? -1 : m_shared->handoff.Fd();
}

bool PendingNameLookup::Ready() const {
    if (m_done) {
        return true;
    }
    pollfd fd{m_shared->handoff.Fd(), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

NameLookup PendingNameLookup::Take() {
    if (m_done) {
        return std::move(*m_done);
    }
    m_ticket.reset();
    return m_shared->handoff.Take();
}

std::string ServiceName(std::uint16_t port, const char* protocol) {
    std::vector<char> buffer(1024);
    for (;;) {
        servent entry{};
        servent* found = nullptr;
        const int error =
            ::getservbyport_r(htons(port), protocol, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr ? std::string(found->s_name) : std::to_string(port);
    }
}

std::string LocalHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace lp
