#include "tools/routes/engine/RouteTableEngine.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>

#include "core/Ipv4.h"
#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "mib/MibAccess.h"
#include "mib/MibWalk.h"

namespace lp::routes {
namespace {

using mib::Oid;
using mib::VarBind;

constexpr std::uint32_t kIfDescrColumn = 2;
constexpr std::uint32_t kIfPhysAddressColumn = 6;

std::string Dotted(const VarBind& binding) {
    return ToDotted(mib::AddressOf(binding.value));
}

bool InterfaceList(CMibAccess& mib, const Events& events) {
    std::vector<VarBind> count{{mib::oid::kIfNumber, {}}};
    mib::ErrorStatus status;
    if (!mib.Get(count, status)) {
        return false;
    }
    const auto indexes = mib::InterfaceIndexes(mib, status);
    if (!indexes) {
        return false;
    }
    for (const std::uint32_t index : *indexes) {
        std::vector<VarBind> columns{{mib::Join(mib::oid::kIfEntry, {kIfDescrColumn, index}), {}},
                                     {mib::Join(mib::oid::kIfEntry, {kIfPhysAddressColumn, index}), {}}};
        if (!mib.Get(columns, status)) {
            return false;
        }
        const std::string& physical = columns[1].value.octets;
        events.interfaceRow({physical.empty() ? "127.0.0.1" : PhysicalAddressText(physical),
                             SafeText(columns[0].value.octets, LineEnds::Escape)});
    }
    return true;
}

std::optional<std::string> InterfaceText(CMibAccess& mib, std::uint32_t ifIndex, const std::string& nextHop,
                                         bool onLink);

// The row of the route whose destination object is name; nullopt when one of its requests fails.
std::optional<ListRow> RouteRow(CMibAccess& mib, const Oid& name) {
    const std::size_t columnAt = mib::oid::kIpRouteEntry.size();
    std::vector<VarBind> route;
    for (const std::uint32_t column : {1, 2, 3, 7, 11}) {  // dest, ifIndex, metric1, nextHop, mask
        Oid object = name;
        object[columnAt] = column;
        route.push_back({std::move(object), {}});
    }
    mib::ErrorStatus status;
    if (!mib.Get(route, status)) {
        return std::nullopt;
    }
    const auto ifIndex = static_cast<std::uint32_t>(route[1].value.number);
    std::optional<std::string> interfaceText =
        InterfaceText(mib, ifIndex, Dotted(route[3]), mib::AddressOf(route[3].value) == 0);
    if (!interfaceText) {
        return std::nullopt;
    }
    return ListRow{Dotted(route[0]), Dotted(route[4]), Dotted(route[3]), std::move(*interfaceText),
                   std::to_string(route[2].value.number)};
}

}  // namespace

const ListRow& RouteColumns() {
    static const ListRow columns{"Network Destination", "Netmask", "Gateway", "Interface", "Metric"};
    return columns;
}

const ListRow& InterfaceColumns() {
    static const ListRow columns{" Address", "Interface"};
    return columns;
}

std::string PhysicalAddressText(std::string_view octets) {
    std::string text;
    for (std::size_t i = 0; i < octets.size() && i < 6; ++i) {
        text +=
            Printf(i == 0 ? "%2.2X" : "-%2.2X", static_cast<unsigned>(static_cast<std::uint8_t>(octets[i])));
    }
    return text;
}

namespace {

// The Interface column: the interface's physical address, else the next hop, else six zero octets for a
// route on a link without one. nullopt when the interface cannot be asked for.
std::optional<std::string> InterfaceText(CMibAccess& mib, std::uint32_t ifIndex, const std::string& nextHop,
                                         bool onLink) {
    std::vector<VarBind> physical{{mib::Join(mib::oid::kIfEntry, {kIfPhysAddressColumn, ifIndex}), {}}};
    mib::ErrorStatus status;
    if (!mib.Get(physical, status)) {
        return std::nullopt;
    }
    if (!physical[0].value.octets.empty()) {
        return PhysicalAddressText(physical[0].value.octets);
    }
    return onLink ? PhysicalAddressText(std::string(6, '\0')) : nextHop;
}

Outcome Ipv4Routes(CMibAccess& mib, const Events& events, const CancelToken& cancel) {
    // The walk stays in the destination column: past it lie the other columns and other tables, whose
    // names need not have a column component at all.
    const Oid destinations = mib::Join(mib::oid::kIpRouteEntry, {1});
    VarBind binding{{1, 3, 6, 1, 2, 1, 4, 21}, {}};
    mib::ErrorStatus status;
    for (;;) {
        if (!mib.GetNext(binding, status)) {
            return status.status == mib::kNoSuchName ? Outcome::Finished : Outcome::Failed;
        }
        if (!mib::IsUnder(binding.name, destinations) || binding.name.size() <= destinations.size() ||
            binding.value.type == mib::kInteger) {
            return Outcome::Finished;
        }
        if (std::optional<ListRow> row = RouteRow(mib, binding.name)) {
            events.routeRow(std::move(*row));
        }
        if (cancel.IsCancelled()) {
            return Outcome::Cancelled;
        }
        binding.value = {};
    }
}

// The IPv6 unicast routes of the main table, as `ip -6 route` lists them, by destination and prefix.
Outcome Ipv6Routes(CMibAccess& mib, const Events& events, const CancelToken& cancel) {
    const std::vector<mib::Route6>* table = mib.Routes6();
    if (table == nullptr) {
        return Outcome::Failed;
    }
    std::vector<mib::Route6> routes;
    std::copy_if(table->begin(), table->end(), std::back_inserter(routes), [](const mib::Route6& route) {
        return route.table == RT_TABLE_MAIN && route.type == RTN_UNICAST;
    });
    std::stable_sort(routes.begin(), routes.end(), [](const mib::Route6& a, const mib::Route6& b) {
        return std::tie(a.destination.Bytes(), a.prefixLength, a.metric) <
               std::tie(b.destination.Bytes(), b.prefixLength, b.metric);
    });
    for (const mib::Route6& route : routes) {
        const std::string gateway = route.gateway.ToString();
        const bool onLink = route.gateway == IpAddress::FromV6({});
        if (std::optional<std::string> interfaceText = InterfaceText(mib, route.ifIndex, gateway, onLink)) {
            events.routeRow({route.destination.ToString(), "/" + std::to_string(route.prefixLength), gateway,
                             std::move(*interfaceText), std::to_string(route.metric)});
        }
        if (cancel.IsCancelled()) {
            return Outcome::Cancelled;
        }
    }
    return Outcome::Finished;
}

}  // namespace

Outcome Run(CMibAccess& mib, const Events& events, const CancelToken& cancel, mib::Families families) {
    if (!mib.InitAgent()) {
        return Outcome::InitFailed;
    }
    if (!InterfaceList(mib, events)) {
        return Outcome::Failed;
    }
    if (families.v4) {
        if (const Outcome outcome = Ipv4Routes(mib, events, cancel); outcome != Outcome::Finished) {
            return outcome;
        }
    }
    return families.v6 ? Ipv6Routes(mib, events, cancel) : Outcome::Finished;
}

Outcome Run(const Events& events, const CancelToken& cancel, mib::Families families) {
    CMibAccess mib;
    return Run(mib, events, cancel, families);
}

std::string Report(const std::vector<ListRow>& interfaces, const std::vector<ListRow>& routes) {
    std::string text = std::string(kTitle) + "\r\n\r\n" + kInterfaceLabel + "\r\n";
    ListToText(text, InterfaceColumns(), interfaces);
    text += std::string("\r\n\r\n") + kRouteLabel + "\r\n";
    ListToText(text, RouteColumns(), routes);
    return text;
}

}  // namespace lp::routes
