#include "tools/netstat/engine/NetStatEngine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/MessageFormat.h"
#include "core/SafeText.h"
#include "mib/MibAccess.h"
#include "mib/MibMessages.h"
#include "mib/MibWalk.h"

namespace lp::netstat {
namespace {

using mib::Oid;
using mib::VarBind;

// Counters are unsigned and may pass 2^32 on Linux: printed whole, never negative.
std::string Number(const VarBind& binding) {
    return std::to_string(binding.value.number);
}

std::string ErrorLine(const mib::ErrorStatus& status) {
    return Printf(mib::kSnmpError, static_cast<int>(status.status), static_cast<int>(status.index));
}

// One Get of group.x.0 for each x; nullopt after the error line.
std::optional<std::vector<VarBind>> GetScalars(CMibAccess& mib, const Oid& group,
                                               std::initializer_list<std::uint32_t> objects,
                                               const LineSink& line) {
    std::vector<VarBind> bindings;
    for (const std::uint32_t object : objects) {
        bindings.push_back({mib::Join(group, {object, 0}), {}});
    }
    mib::ErrorStatus status;
    if (!mib.Get(bindings, status)) {
        line(ErrorLine(status));
        return std::nullopt;
    }
    return bindings;
}

// Lines of "label" followed by one value each, in the order of the values.
void SingleColumn(const std::vector<VarBind>& values, std::initializer_list<const char*> labels,
                  const LineSink& line) {
    std::size_t i = 0;
    for (const char* label : labels) {
        line(label + Number(values[i++]));
    }
}

// label, a blank, then tabs up to column (tab stops every eight), as the IPv4 blocks lay out their lines.
std::string Padded(const char* label, std::size_t column) {
    std::string text = std::string(label) + " ";
    std::size_t at = text.size();
    do {
        text += '\t';
        at = (at / 8 + 1) * 8;
    } while (at < column);
    return text;
}

struct Counter6 {
    const char* label;
    const char* name;  // in the group of /proc/net/snmp6; a two-column line adds "Out" and "In" in front
};

// A group of /proc/net/snmp6 as a block: the heading, one line a counter (a counter the kernel does not
// keep has no line), an empty line. A group the kernel does not have (no IPv6) prints nothing.
void Snmp6Block(const mib::SnmpCounters* counters, const char* group, const char* heading, bool sendRecv,
                std::size_t column, std::initializer_list<Counter6> lines, const LineSink& line) {
    if (counters == nullptr) {
        line(ErrorLine({mib::kGenErr, 1}));
        return;
    }
    const auto found = counters->find(group);
    if (found == counters->end()) {
        return;
    }
    const auto value = [&found](const std::string& name) -> std::optional<std::string> {
        const auto counter = found->second.find(name);
        return counter == found->second.end() ? std::nullopt : std::optional(std::to_string(counter->second));
    };
    line(heading);
    if (sendRecv) {
        line("\t\t\t\tSend\tRecv");
    }
    for (const Counter6& counter : lines) {
        const auto sent = value(sendRecv ? std::string("Out") + counter.name : counter.name);
        const auto received = value(std::string("In") + counter.name);
        if (sent && (!sendRecv || received)) {
            line(Padded(counter.label, column) + *sent + (sendRecv ? "\t" + *received : ""));
        }
    }
    line("");
}

}  // namespace

void Ip6Block(CMibAccess& mib, const LineSink& line) {
    Snmp6Block(mib.Snmp6(), "Ip6", "IPv6 Statistics:", false, 32,
               {{"Packets Received", "InReceives"},
                {"Received HDR Errors", "InHdrErrors"},
                {"Received ADDR Errors", "InAddrErrors"},
                {"Received Too Big Errors", "InTooBigErrors"},
                {"Received No Route", "InNoRoutes"},
                {"Datagrams Forwarded", "OutForwDatagrams"},
                {"Unknown Protos Received", "InUnknownProtos"},
                {"Received Packets Discarded", "InDiscards"},
                {"Received Packets Delivered", "InDelivers"},
                {"Output Requests", "OutRequests"},
                {"Discarded Output Packets", "OutDiscards"},
                {"Output Packet No Route", "OutNoRoutes"},
                {"Reassembly Required", "ReasmReqds"},
                {"Reassembly Successful", "ReasmOKs"},
                {"Reassembly Failures", "ReasmFails"},
                {"Successfully Fragmented", "FragOKs"},
                {"Failing Fragmentation", "FragFails"},
                {"Fragments Created", "FragCreates"},
                {"Multicast Received", "InMcastPkts"},
                {"Multicast Sent", "OutMcastPkts"}},
               line);
}

void Icmp6Block(CMibAccess& mib, const LineSink& line) {
    Snmp6Block(mib.Snmp6(), "Icmp6", "ICMPv6 Statistics:", true, 32,
               {{"MSGS", "Msgs"},
                {"Errors", "Errors"},
                {"Destination Unreachable", "DestUnreachs"},
                {"Packet Too Big", "PktTooBigs"},
                {"Time Exceeded", "TimeExcds"},
                {"Parameter Problems", "ParmProblems"},
                {"Echos", "Echos"},
                {"Echo Replies", "EchoReplies"},
                {"Router Solicitations", "RouterSolicits"},
                {"Router Advertisements", "RouterAdvertisements"},
                {"Neighbor Solicitations", "NeighborSolicits"},
                {"Neighbor Advertisements", "NeighborAdvertisements"},
                {"Redirects", "Redirects"},
                {"Group Memb. Queries", "GroupMembQueries"},
                {"Group Memb. Responses", "GroupMembResponses"},
                {"Group Memb. Reductions", "GroupMembReductions"},
                {"MLDv2 Reports", "MLDv2Reports"}},
               line);
}

void Udp6Block(CMibAccess& mib, const LineSink& line) {
    Snmp6Block(mib.Snmp6(), "Udp6", "UDPv6 Statistics:", false, 24,
               {{"Datagrams Received", "InDatagrams"},
                {"No Ports", "NoPorts"},
                {"Receive Errors", "InErrors"},
                {"Datagrams Sent", "OutDatagrams"}},
               line);
}

void TcpBlock(CMibAccess& mib, const LineSink& line) {
    const auto values = GetScalars(mib, mib::oid::kTcp, {5, 6, 7, 8, 9, 10, 11, 12}, line);
    if (!values) {
        return;
    }
    line("TCP Statistics:");
    SingleColumn(*values,
                 {"Active opens \t\t\t", "Passive opens \t\t\t", "Attempts Failed \t\t",
                  "Resets Established \t\t", "Current Sessions Established \t", "Segments Received \t\t",
                  "Segments Sent \t\t\t", "Retransmitted Segments \t\t"},
                 line);
    line("");
}

void UdpBlock(CMibAccess& mib, const LineSink& line) {
    const auto values = GetScalars(mib, mib::oid::kUdp, {1, 2, 3, 4}, line);
    if (!values) {
        return;
    }
    line("UDP Statistics:");
    SingleColumn(*values,
                 {"Datagrams Received \t", "No Ports \t\t", "Receive Errors \t\t", "Datagrams Sent \t\t"},
                 line);
    line("");
}

void IcmpBlock(CMibAccess& mib, const LineSink& line) {
    const auto values = GetScalars(mib, mib::oid::kIcmp, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26},
                                   line);
    if (!values) {
        return;
    }
    line("ICMP Statistics:");
    line("\t\t\t\tSend\tRecv");
    static constexpr const char* kLabels[] = {
        "MSGS \t\t\t\t",           "Errors \t\t\t\t",         "Destination Unreachable \t",
        "Time Exceeded \t\t\t",    "Parameter Problems \t\t", "Source Quenches \t\t",
        "Redirects \t\t\t",        "Echos \t\t\t\t",          "Echo Replies \t\t\t",
        "Timestamps \t\t\t",       "Timestamp Replies \t\t",  "Information Requests \t\t",
        "Information Replies \t\t"};
    // Each line: the output object x+13, then the input object x.
    for (std::size_t x = 0; x < 13; ++x) {
        line(kLabels[x] + Number((*values)[x + 13]) + "\t" + Number((*values)[x]));
    }
    line("");
}

void IpBlock(CMibAccess& mib, const LineSink& line) {
    const auto values =
        GetScalars(mib, mib::oid::kIp, {3, 4, 5, 6, 7, 8, 9, 10, 23, 11, 12, 14, 15, 16, 17, 18, 19}, line);
    if (!values) {
        return;
    }
    line("IP Statistics:");
    SingleColumn(*values,
                 {"Packets Received \t\t", "Received HDR Errors \t\t", "Received ADDR Errors \t\t",
                  "Datagrams Forwarded \t\t", "Unknown Protos Received \t", "Received Packets Discarded \t",
                  "Received Packets Delivered \t", "Output Requests \t\t", "Routing Discards \t\t",
                  "Discarded Output Packets \t", "Output Packet No Route \t\t", "Reassembly Required \t\t",
                  "Reassembly Successful \t\t", "Reassembly Failures \t\t", "Successfully Fragmented \t",
                  "Failing Fragmentation \t\t", "Fragments Created \t\t"},
                 line);
    line("");
}

void InterfaceBlock(CMibAccess& mib, const LineSink& line) {
    std::vector<VarBind> count{{mib::oid::kIfNumber, {}}};
    mib::ErrorStatus status;
    if (!mib.Get(count, status)) {
        line(ErrorLine(status));
        return;
    }
    line("Interface Statistics:");
    std::optional<std::vector<std::uint32_t>> indexes = mib::InterfaceIndexes(mib, status);
    if (!indexes) {
        line(ErrorLine(status));
        return;
    }
    std::sort(indexes->rbegin(), indexes->rend());
    for (const std::uint32_t index : *indexes) {
        std::vector<VarBind> columns;
        for (const std::uint32_t column : {2, 10, 16, 11, 17, 12, 18, 13, 19, 14, 20, 15}) {
            columns.push_back({mib::Join(mib::oid::kIfEntry, {column, index}), {}});
        }
        if (!mib.Get(columns, status)) {
            line(ErrorLine(status));
            return;
        }
        const auto pair = [&columns](std::size_t send, std::size_t recv) {
            return Number(columns[send]) + "\t" + Number(columns[recv]);
        };
        line(SafeText(columns[0].value.octets, LineEnds::Escape));
        line("\t\tSend\tRecv");
        line("Bytes \t\t" + pair(2, 1));
        line("Unicast \t" + pair(4, 3));
        line("Non-Unicast \t" + pair(6, 5));
        line("Discards \t" + pair(8, 7));
        line("Errors \t\t" + pair(10, 9));
        line("UnknownProtos \t0\t" + Number(columns[11]));
        line("");
        line("");
    }
}

Outcome Run(CMibAccess& mib, unsigned mask, const LineSink& line, const CancelToken& cancel,
            mib::Families families) {
    if (!mib.InitAgent()) {
        return Outcome::InitFailed;
    }
    struct Block {
        unsigned bit;
        bool shown;
        void (*write)(CMibAccess&, const LineSink&);
    };
    const Block blocks[] = {{kTcp, true, &TcpBlock},
                            {kUdp, families.v4, &UdpBlock},
                            {kIcmp, families.v4, &IcmpBlock},
                            {kIp, families.v4, &IpBlock},
                            {kInterface, true, &InterfaceBlock},
                            {kIp, families.v6, &Ip6Block},
                            {kIcmp, families.v6, &Icmp6Block},
                            {kUdp, families.v6, &Udp6Block}};
    for (const Block& block : blocks) {
        if (cancel.IsCancelled()) {
            return Outcome::Cancelled;
        }
        if ((mask & block.bit) != 0 && block.shown) {
            block.write(mib, line);
        }
    }
    return Outcome::Finished;
}

Outcome Run(unsigned mask, const LineSink& line, const CancelToken& cancel, mib::Families families) {
    CMibAccess mib;
    return Run(mib, mask, line, cancel, families);
}

std::string Report(const std::string& text) {
    return std::string(kTitle) + "\r\n\r\n" + text;
}

}  // namespace lp::netstat
