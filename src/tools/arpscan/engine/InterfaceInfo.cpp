#include "tools/arpscan/engine/InterfaceInfo.h"

#include <linux/if.h>
#include <linux/if_arp.h>

#include <algorithm>
#include <fstream>

#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "mib/SystemTables.h"

namespace lp::arpscan {
namespace {

std::uint32_t MibType(std::uint16_t arphrd) {
    switch (arphrd) {
        case ARPHRD_ETHER:
            return 6;
        case ARPHRD_IEEE802_TR:
            return 9;
        case ARPHRD_FDDI:
            return 15;
        case ARPHRD_PPP:
            return 23;
        case ARPHRD_LOOPBACK:
            return 24;
        case ARPHRD_SLIP:
        case ARPHRD_CSLIP:
            return 28;
        default:
            return 1;
    }
}

// The platform's operational states: 0 non-operational, 2 disconnected, 3 connecting, 5 operational.
std::uint32_t OperStatus(const mib::Link& link) {
    switch (link.operState) {
        case IF_OPER_UP:
            return 5;
        case IF_OPER_UNKNOWN:
            // Loopback and many virtual links report no state; running is the best they say.
            return (link.flags & IFF_RUNNING) != 0 ? 5 : 2;
        case IF_OPER_DORMANT:
        case IF_OPER_TESTING:
            return 3;
        case IF_OPER_DOWN:
        case IF_OPER_LOWERLAYERDOWN:
            return 2;
        default:
            return 0;
    }
}

long long SpeedMbps(const std::string& name) {
    std::ifstream file("/sys/class/net/" + name + "/speed");
    long long speed = -1;
    if (!(file >> speed)) {
        return -1;
    }
    return speed;
}

std::string Counters(const char* pattern, std::uint64_t send, std::uint64_t receive) {
    return FormatMessage(pattern, {static_cast<std::int64_t>(send), static_cast<std::int64_t>(receive)});
}

}  // namespace

InterfaceRow RowOf(const mib::Link& link, long long speedMbps) {
    const mib::LinkStats& s = link.stats;
    InterfaceRow row;
    row.index = link.index;
    row.description = link.name;
    row.type = MibType(link.type);
    row.mtu = link.mtu;
    row.speed = speedMbps > 0 ? static_cast<std::uint64_t>(speedMbps) * 1000000ULL : 0;
    row.physical = link.type == ARPHRD_LOOPBACK ? std::string() : link.address;
    row.adminStatus = (link.flags & IFF_UP) != 0 ? 1 : 2;
    row.operStatus = OperStatus(link);
    row.outOctets = s.txBytes;
    row.inOctets = s.rxBytes;
    // Linux counts received multicast among all packets received and does not count multicast sent.
    row.inNonUnicast = s.multicast;
    row.inUnicast = s.rxPackets >= s.multicast ? s.rxPackets - s.multicast : 0;
    row.outUnicast = s.txPackets;
    row.outDiscards = s.txDropped;
    row.inDiscards = s.rxDropped;
    row.outErrors = s.txErrors;
    row.inErrors = s.rxErrors;
    row.inUnknownProtocols = s.rxNoHandler;
    return row;
}

std::optional<std::vector<InterfaceRow>> ReadInterfaceTable(int& error) {
    const auto links = mib::ReadLinks(error);
    if (!links) {
        return std::nullopt;
    }
    std::vector<InterfaceRow> rows;
    for (const mib::Link& link : *links) {
        rows.push_back(RowOf(link, SpeedMbps(link.name)));
    }
    std::sort(rows.begin(), rows.end(),
              [](const InterfaceRow& a, const InterfaceRow& b) { return a.index < b.index; });
    return rows;
}

std::optional<InterfaceRow> ReadInterface(std::uint32_t index) {
    int error = 0;
    const auto rows = ReadInterfaceTable(error);
    if (!rows) {
        return std::nullopt;
    }
    for (const InterfaceRow& row : *rows) {
        if (row.index == index) {
            return row;
        }
    }
    return std::nullopt;
}

std::string PhysicalText(std::string_view octets) {
    std::string text;
    for (const char octet : octets) {
        if (!text.empty()) {
            text += '-';
        }
        text += Printf("%2.2X", static_cast<unsigned>(static_cast<unsigned char>(octet)));
    }
    return text;
}

std::string TypeText(std::uint32_t type) {
    switch (type) {
        case 1:
            return "Type: Other";
        case 6:
            return "Type: Ethernet";
        case 9:
            return "Type: Tokenring";
        case 15:
            return "Type: FDDI";
        case 23:
            return "Type: PPP";
        case 24:
            return "Type: Loopback";
        case 28:
            return "Type: SLIP";
        default:
            return {};
    }
}

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text += "\r\n";
}

void AppendHeading(std::string& text, std::string_view heading) {
    AppendLine(text, "");
    AppendLine(text, heading);
    AppendLine(text, "");
}

void AppendInterfaceLines(std::string& text, const InterfaceRow& row) {
    static const char* const kOperational[] = {"Non-operational", "Unreachable", "Disconnected",
                                               "Connecting",      "Connected",   "Operational"};
    // An interface's name can be set by any local user with the right to (an alias): shown as text only.
    AppendLine(text, SafeText(row.description, LineEnds::Escape));
    AppendLine(text, TypeText(row.type));
    AppendLine(text, FormatMessage("MTU: %1!d!", {std::int64_t{row.mtu}}));
    AppendLine(text, FormatMessage("Speed: %1!u! Mbs", {static_cast<std::int64_t>(row.speed / 1000000)}));
    AppendLine(text, FormatMessage("Address: %1!s!", {PhysicalText(row.physical)}));
    AppendLine(text, FormatMessage("Administrative Status: %1!s!",
                                   {std::string(row.adminStatus == 1 ? "Enabled" : "Disabled")}));
    AppendLine(text, FormatMessage("Operational Status: %1!s!",
                                   {std::string(row.operStatus < 6 ? kOperational[row.operStatus] : "")}));
    AppendLine(text, "");
    AppendLine(text, "\t\t\tSend\t\tReceive");
    AppendLine(text, Counters("Bytes: \t\t\t%1!u!\t\t%2!u!", row.outOctets, row.inOctets));
    AppendLine(text, Counters("Unicast Packets:\t\t%1!u!\t\t%2!u!", row.outUnicast, row.inUnicast));
    AppendLine(text, Counters("Non-unicast Packets:\t%1!u!\t\t%2!u!", row.outNonUnicast, row.inNonUnicast));
    AppendLine(text, Counters("Packets Discarded:\t\t%1!u!\t\t%2!u!", row.outDiscards, row.inDiscards));
    AppendLine(text, Counters("Error Packets:\t\t%1!u!\t\t%2!u!", row.outErrors, row.inErrors));
    AppendLine(text, FormatMessage("Unknown Protocols:\t%1!u!",
                                   {static_cast<std::int64_t>(row.inUnknownProtocols)}));
    AppendLine(text,
               FormatMessage("Output Queue Length:\t%1!u!", {static_cast<std::int64_t>(row.outQueueLength)}));
    AppendLine(text, "");
    AppendLine(text, "");
}

}  // namespace lp::arpscan
