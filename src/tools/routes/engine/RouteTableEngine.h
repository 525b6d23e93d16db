#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CancelToken.h"
#include "core/ListToText.h"
#include "mib/Families.h"

class CMibAccess;

namespace lp::routes {

inline constexpr const char* kTitle = "Route Table";
inline constexpr const char* kRouteLabel = "Route Table";
inline constexpr const char* kInterfaceLabel = "Interface List";

// "Network Destination", "Netmask", "Gateway", "Interface", "Metric".
const ListRow& RouteColumns();
// " Address", "Interface".
const ListRow& InterfaceColumns();

// Up to the first six octets as two upper-case hexadecimal digits each, joined by "-".
std::string PhysicalAddressText(std::string_view octets);

struct Events {
    std::function<void(ListRow&&)> interfaceRow;
    std::function<void(ListRow&&)> routeRow;
};

enum class Outcome {
    Finished,
    InitFailed,  // "Could not initialize inetmib1.dll"
    Cancelled,
    Failed,  // a request for the interface list or of the walk failed: the rows so far stand, no message
};

// The interface list (by the interfaces' own indexes, ascending), then the routes in the order of their
// destinations. A route whose own requests fail is left out and the walk goes on. The IPv6 routes follow
// the IPv4 ones in the same columns: the prefix length ("/64") stands in the Netmask column, and a route on
// the link has the gateway "::".
Outcome Run(const Events& events, const CancelToken& cancel, mib::Families families = {});
Outcome Run(CMibAccess& mib, const Events& events, const CancelToken& cancel, mib::Families families = {});

// The title, an empty line, "Interface List" and its list, an empty line, "Route Table" and its list.
std::string Report(const std::vector<ListRow>& interfaces, const std::vector<ListRow>& routes);

}  // namespace lp::routes
