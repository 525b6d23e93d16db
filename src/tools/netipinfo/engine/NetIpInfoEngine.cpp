#include "tools/netipinfo/engine/NetIpInfoEngine.h"

#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/Ipv4.h"
#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "mib/SystemTables.h"

namespace lp::netipinfo {
namespace {

using arpscan::AppendHeading;
using arpscan::AppendLine;

std::string OrNone(const std::string& text) {
    return text.empty() ? "(none)" : text;
}

std::string Flag(bool on) {
    return on ? "Enabled" : "Disabled";
}

std::string Failure(const char* call, int error) {
    return Printf("Call to %s failed. Return Value: %08x\r\n", call, static_cast<unsigned>(error));
}

Ipv4 MaskOf(std::uint8_t prefixLength) {
    return prefixLength == 0 ? 0 : ~Ipv4{0} << (32 - prefixLength);
}

// The server a DHCP lease names: systemd-networkd's lease of the link, else dhclient's last lease for it.
std::string LeaseServer(const mib::Link& link) {
    const std::string networkd =
        ReadConfigFile("/run/systemd/netif/leases/" + std::to_string(link.index)).value_or("");
    for (std::string_view line : ConfigLines(networkd)) {
        if (line.starts_with("SERVER_ADDRESS=")) {
            return std::string(line.substr(15));
        }
    }
    std::string server;
    for (const char* folder : {"/var/lib/dhcp", "/var/lib/dhclient"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.find(link.name) == std::string::npos || !name.ends_with(".leases")) {
                continue;
            }
            const std::string lease = ReadConfigFile(entry.path().string()).value_or("");
            for (std::string_view line : ConfigLines(lease)) {
                const auto fields = ConfigFields(line, "#");
                if (fields.size() == 3 && fields[0] == "option" && fields[1] == "dhcp-server-identifier") {
                    server = std::string(fields[2].substr(0, fields[2].find(';')));
                }
            }
        }
    }
    return server;
}

NetworkParams ReadParams(const DnsPaths& paths) {
    NetworkParams params;
    char host[256] = {};
    std::string name;
    if (::gethostname(host, sizeof(host) - 1) == 0) {
        name = host;
        params.hostName = name.substr(0, name.find('.'));
    }
    params.domainName = LocalDomain(ReadConfigFile(paths.resolvConf).value_or(""), name);
    params.dnsServers = DiscoverServers(paths);
    params.routing = ReadConfigFile("/proc/sys/net/ipv4/ip_forward").value_or("0").starts_with("1");
    return params;
}

const char* ScopeText(std::uint8_t scope) {
    switch (scope) {
        case RT_SCOPE_UNIVERSE:
            return "Global";
        case RT_SCOPE_SITE:
            return "Site";
        case RT_SCOPE_LINK:
            return "Link";
        case RT_SCOPE_HOST:
            return "Host";
        default:
            return "Other";
    }
}

// The adapter's IPv6 addresses, as `ip -6 addr` lists them: address, prefix length and scope.
void AppendIpv6Addresses(std::string& text, const mib::Link& link, const Snapshot& snapshot) {
    AppendLine(text, "IPv6 Address List:");
    bool any = false;
    for (const mib::InterfaceAddress6& address : snapshot.addresses6) {
        if (address.ifIndex == link.index) {
            AppendLine(text, FormatMessage("\tAddress: %1!s!\tPrefix Length: %2!d!\tScope: %3!s!",
                                           {address.address.ToString(), std::int64_t{address.prefixLength},
                                            std::string(ScopeText(address.scope))}));
            any = true;
        }
    }
    if (!any) {
        AppendLine(text, "\tAddress: (none)");
    }
}

void AppendIpv4Addresses(std::string& text, const std::vector<const mib::InterfaceAddress*>& addresses) {
    AppendLine(text, "IP Address List:");
    for (const mib::InterfaceAddress* address : addresses) {
        AppendLine(text,
                   FormatMessage("\tAddress: %1!s!\tMask: %2!s!",
                                 {ToDotted(address->address), ToDotted(MaskOf(address->prefixLength))}));
    }
    if (addresses.empty()) {
        AppendLine(text, "\tAddress: (none)\tMask: (none)");
    }
}

void AppendGateways(std::string& text, const mib::Link& link, const Snapshot& snapshot) {
    AppendLine(text, "Gateway List:");
    bool gateway = false;
    for (const mib::Route& route : snapshot.routes) {
        if (route.ifIndex == link.index && route.prefixLength == 0 && route.gateway != 0 &&
            route.table == RT_TABLE_MAIN) {
            AppendLine(text, "\t" + ToDotted(route.gateway));
            gateway = true;
        }
    }
    if (!gateway) {
        AppendLine(text, "\t(none)");
    }
}

void AppendAdapter(std::string& text, const mib::Link& link, const Snapshot& snapshot,
                   mib::Families families) {
    std::vector<const mib::InterfaceAddress*> addresses;
    bool leased = false;
    for (const mib::InterfaceAddress& address : snapshot.addresses) {
        if (address.ifIndex == link.index) {
            addresses.push_back(&address);
            leased = leased || !address.permanent;
        }
    }
    const arpscan::InterfaceRow row = arpscan::RowOf(link, -1);
    AppendLine(text, FormatMessage("Adapter: %1!s!", {SafeText(link.name, LineEnds::Escape)}));
    AppendLine(text, FormatMessage("Address: %1!s!", {OrNone(arpscan::PhysicalText(row.physical))}));
    AppendLine(text, arpscan::TypeText(row.type));
    AppendLine(text, FormatMessage("DHCP: %1!s!", {Flag(leased)}));
    if (!addresses.empty() && families.v4) {
        AppendLine(text, FormatMessage("IP Address: %1!s!", {ToDotted(addresses.front()->address)}));
        AppendLine(text, FormatMessage("Current IP Mask: %1!s!",
                                       {ToDotted(MaskOf(addresses.front()->prefixLength))}));
    }
    AppendLine(text, "");
    if (families.v4) {
        AppendIpv4Addresses(text, addresses);
    }
    if (families.v6) {
        AppendIpv6Addresses(text, link, snapshot);
    }
    if (families.v4) {
        AppendGateways(text, link, snapshot);
    }
    AppendLine(text, "Dynamic Host Configuration Protocol (DHCP) Server List:");
    const auto server = snapshot.dhcpServers.find(link.index);
    AppendLine(text, "\t" + OrNone(server != snapshot.dhcpServers.end() ? server->second : std::string()));
    AppendLine(text, "");
    AppendLine(text, "Does not use  Windows Internet Name Service  (WINS)");
}

void AppendAdapters(std::string& text, const Snapshot& snapshot, mib::Families families) {
    AppendHeading(text, "***** Adapter Information *****");
    if (snapshot.linksError != 0) {
        AppendLine(text, Failure("GetAdaptersInfo", snapshot.linksError));
        return;
    }
    for (const mib::Link& link : snapshot.links) {
        // The adapters are the machine's network cards and their kin: the loopback is no adapter.
        if (link.type != ARPHRD_LOOPBACK) {
            AppendAdapter(text, link, snapshot, families);
        }
    }
}

void AppendInterfaces(std::string& text, const Snapshot& snapshot) {
    AppendHeading(text, "***** Interface Information *****");
    if (snapshot.interfacesError != 0) {
        AppendLine(text, Failure("GetInterfaceTable", snapshot.interfacesError));
        return;
    }
    for (const arpscan::InterfaceRow& row : snapshot.interfaces) {
        arpscan::AppendInterfaceLines(text, row);
    }
}

void AppendParams(std::string& text, const NetworkParams& params) {
    AppendHeading(text, "***** Network Parameters *****");
    // Both may come from a DHCP server's answer: shown as text only.
    AppendLine(text,
               FormatMessage("Host Name: %1!s!", {OrNone(SafeText(params.hostName, LineEnds::Escape))}));
    AppendLine(text,
               FormatMessage("Domain Name: %1!s!", {OrNone(SafeText(params.domainName, LineEnds::Escape))}));
    AppendLine(
        text, FormatMessage("Current DNS Server: %1!s!",
                            {OrNone(params.dnsServers.empty() ? std::string() : params.dnsServers.front())}));
    AppendLine(text, "DNS Server List:");
    for (const std::string& server : params.dnsServers) {
        AppendLine(text, "\t" + server);
    }
    AppendLine(text, "DHCP Scope Name: (none)");
    AppendLine(text, FormatMessage("Routing is: %1!s!", {Flag(params.routing)}));
    AppendLine(text, FormatMessage("Proxy is: %1!s!", {Flag(false)}));
    AppendLine(text, FormatMessage("DNS is: %1!s!", {Flag(!params.dnsServers.empty())}));
}

// The socket layer here is the kernel's own: its version is the kernel's.
void AppendSockets(std::string& text, const std::string& release) {
    int major = 0;
    int minor = 0;
    std::sscanf(release.c_str(), "%d.%d", &major, &minor);
    AppendHeading(text, "***** Winsock Information *****");
    AppendLine(text, FormatMessage("Version: %1!d!.%2!d!", {std::int64_t{major}, std::int64_t{minor}}));
    AppendLine(text,
               FormatMessage("Highest Version: %1!d!.%2!d!", {std::int64_t{major}, std::int64_t{minor}}));
    AppendLine(text, FormatMessage("Description: %1!s!", {"Linux " + release + " BSD sockets"}));
    AppendLine(text, "System Status: Running");
}

const char* ArpTypeText(std::uint16_t state) {
    if ((state & NUD_PERMANENT) != 0) {
        return "Type: Static";
    }
    if ((state & (NUD_FAILED | NUD_INCOMPLETE)) != 0) {
        return "Type: Invalid";
    }
    return state == NUD_NONE ? "Type: Other" : "Type: Dynamic";
}

void AppendArpTable(std::string& text, const Snapshot& snapshot) {
    if (snapshot.neighboursError != 0) {
        AppendLine(text, Failure("GetIpNetTable", snapshot.neighboursError));
        return;
    }
    AppendLine(text, "");
    AppendLine(text, "***** Local ARP Table *****");
    for (const mib::Neighbour& neighbour : snapshot.neighbours) {
        // Entries the kernel keeps without asking ARP (loopback, point-to-point) are no ARP table rows,
        // as `ip neigh` leaves them out too.
        if ((neighbour.state & NUD_NOARP) != 0) {
            continue;
        }
        AppendLine(text, "");
        AppendLine(text, FormatMessage("IP Address: %1!s!", {ToDotted(neighbour.address)}));
        AppendLine(text, FormatMessage("Adapter: %1!s!", {arpscan::PhysicalText(neighbour.hardwareAddress)}));
        AppendLine(text, ArpTypeText(neighbour.state));
    }
}

}  // namespace

Snapshot ReadSnapshot(const Sections& sections, const DnsPaths& paths) {
    Snapshot snapshot;
    int error = 0;
    if (sections.adapters) {
        snapshot.links = mib::ReadLinks(snapshot.linksError).value_or(std::vector<mib::Link>());
        std::sort(snapshot.links.begin(), snapshot.links.end(),
                  [](const mib::Link& a, const mib::Link& b) { return a.index < b.index; });
        snapshot.addresses =
            mib::ReadInterfaceAddresses(error).value_or(std::vector<mib::InterfaceAddress>());
        snapshot.addresses6 =
            mib::ReadInterfaceAddresses6(error).value_or(std::vector<mib::InterfaceAddress6>());
        snapshot.routes = mib::ReadRoutes(error).value_or(std::vector<mib::Route>());
        for (const mib::Link& link : snapshot.links) {
            if (std::string server = LeaseServer(link); !server.empty()) {
                snapshot.dhcpServers[link.index] = server;
            }
        }
    }
    if (sections.interfaces) {
        snapshot.interfaces = arpscan::ReadInterfaceTable(snapshot.interfacesError)
                                  .value_or(std::vector<arpscan::InterfaceRow>());
    }
    if (sections.parameters) {
        snapshot.params = ReadParams(paths);
    }
    if (sections.sockets) {
        utsname names{};
        if (::uname(&names) == 0) {
            snapshot.kernelRelease = names.release;
        }
    }
    if (sections.arp) {
        snapshot.neighbours =
            mib::ReadNeighbours(snapshot.neighboursError).value_or(std::vector<mib::Neighbour>());
        // In the table's order: by interface, then by address.
        std::sort(snapshot.neighbours.begin(), snapshot.neighbours.end(),
                  [](const mib::Neighbour& a, const mib::Neighbour& b) {
                      return a.ifIndex != b.ifIndex ? a.ifIndex < b.ifIndex : a.address < b.address;
                  });
    }
    return snapshot;
}

std::string Format(const Sections& sections, const Snapshot& snapshot, mib::Families families) {
    std::string text;
    if (sections.adapters) {
        AppendAdapters(text, snapshot, families);
    }
    if (sections.interfaces) {
        AppendInterfaces(text, snapshot);
    }
    if (sections.parameters) {
        AppendParams(text, snapshot.params);
    }
    if (sections.sockets) {
        AppendSockets(text, snapshot.kernelRelease);
    }
    if (sections.arp && families.v4) {
        AppendArpTable(text, snapshot);
    }
    return text;
}

std::string LocalDomain(std::string_view resolvConf, std::string_view hostName) {
    std::string domain;
    for (std::string_view line : ConfigLines(resolvConf)) {
        const auto fields = ConfigFields(line, "#;");
        // resolv.conf(5): the two keywords exclude each other and the last one in the file wins; a search
        // list's first domain is the local one.
        if (fields.size() >= 2 && (fields[0] == "domain" || fields[0] == "search")) {
            domain = std::string(fields[1]);
        }
    }
    if (domain.empty() && hostName.find('.') != std::string_view::npos) {
        domain = std::string(hostName.substr(hostName.find('.') + 1));
    }
    return domain;
}

std::string Report(const std::string& resultText) {
    return std::string(kTitle) + "\r\n\r\n" + resultText;
}

}  // namespace lp::netipinfo
