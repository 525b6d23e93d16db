#pragma once

#include <functional>
#include <string>

#include "core/CancelToken.h"
#include "mib/Families.h"

class CMibAccess;

namespace lp::netstat {

inline constexpr const char* kTitle = "Network Statistics";

// The groups of the "Check" mask (section "NetStat2"); 31, all of them, shows as "All".
inline constexpr unsigned kUdp = 1;
inline constexpr unsigned kTcp = 2;
inline constexpr unsigned kIp = 4;
inline constexpr unsigned kInterface = 8;
inline constexpr unsigned kIcmp = 16;
inline constexpr unsigned kAll = 31;
inline constexpr int kDefaultCheck = 31;

// A line of the result text, without its line end.
using LineSink = std::function<void(const std::string& line)>;

// The blocks of one group each: one Get of all its objects, then its lines; a failed Get gives the line
// "SNMP Error Status = %d Index = %d" in place of the rest of the block.
void TcpBlock(CMibAccess& mib, const LineSink& line);
void UdpBlock(CMibAccess& mib, const LineSink& line);
void IcmpBlock(CMibAccess& mib, const LineSink& line);
void IpBlock(CMibAccess& mib, const LineSink& line);
// The interfaces by their own indexes, highest first.
void InterfaceBlock(CMibAccess& mib, const LineSink& line);

// The IPv6 groups of /proc/net/snmp6, laid out as their IPv4 kin; shown with the IP, ICMP and UDP groups.
void Ip6Block(CMibAccess& mib, const LineSink& line);
void Icmp6Block(CMibAccess& mib, const LineSink& line);
void Udp6Block(CMibAccess& mib, const LineSink& line);

enum class Outcome { Finished, InitFailed, Cancelled };

// The chosen blocks, always in the order TCP, UDP, ICMP, IP, Network Interface, then IPv6, ICMPv6, UDPv6.
// One family leaves out the other's blocks; TCP and the interfaces count both families, so stay.
Outcome Run(unsigned mask, const LineSink& line, const CancelToken& cancel, mib::Families families = {});
Outcome Run(CMibAccess& mib, unsigned mask, const LineSink& line, const CancelToken& cancel,
            mib::Families families = {});

// The title, an empty line, then the result text.
std::string Report(const std::string& text);

}  // namespace lp::netstat
