#include "app/ToolCatalogue.h"

#include "settings/SettingsStore.h"
#include "tools/arpscan/page/ArpScanDlg.h"
#include "tools/chargen/page/CharGenDlg.h"
#include "tools/connections/page/ActiveConnectionsDlg.h"
#include "tools/daytime/page/DaytimeDlg.h"
#include "tools/echoplus/page/EchoPlusDlg.h"
#include "tools/emailverify/page/EmailVerifyDlg.h"
#include "tools/finger/page/FingerDlg.h"
#include "tools/namescan/page/NameScanDlg.h"
#include "tools/netipinfo/page/NetIPInfoDlg.h"
#include "tools/netstat/page/NetworkStatisticsDlg.h"
#include "tools/nslookup/page/NSLookupDlg.h"
#include "tools/ping/page/PingDlg.h"
#include "tools/pingscan/page/PingScanDlg.h"
#include "tools/portscan/page/PortScanDlg.h"
#include "tools/qotd/page/QotdDlg.h"
#include "tools/routes/page/RouteTableDlg.h"
#include "tools/servicescan/page/ServiceScanDlg.h"
#include "tools/throughput/page/ThroughputDlg.h"
#include "tools/time/page/TimeDlg.h"
#include "tools/traceroute/page/TraceRouteDlg.h"
#include "tools/whois/page/WhoisDlg.h"

namespace {

template <typename Page>
CToolPage* Create(AppSettings& settings, QWidget* parent) {
    return new Page(settings, parent);
}

}  // namespace

const std::vector<ToolInfo>& ToolCatalogue() {
    static const std::vector<ToolInfo> tools{
        {1, "Ping", "Ping", "Ping", "Tests the data transfer to and from a remote host", false,
         &Create<CPingDlg>},
        {2, "Trace Route", "Trace Route", "Trace Route", "Shows the route to a remote host", false,
         &Create<CTraceRouteDlg>},
        {3, "NS Lookup", "NS Lookup", "Name Service Lookup",
         "Find the DNS information about a domain name or IP address", false, &Create<CNSLookupDlg>},
        {4, "Whois", "Whois", "Whois",
         "Searches for information about a domain or user from a Whois database", false, &Create<CWhoisDlg>},
        {5, "Time", "Time", "Time", "Retrieve the time from a Time server", false, &Create<CTimeDlg>},
        {6, "Daytime", "Daytime", "Daytime", "Obtain the current date and time from a Daytime server", false,
         &Create<CDaytimeDlg>},
        {7, "Echo Plus", "Echo Plus", "Echo Plus", "Send data to a server and veiw any replies", false,
         &Create<CEchoPlusDlg>},
        {8, "Email Verify", "Email Verify", "eMail Verify",
         "Attempts to verify an email address by connecting to the destination mail server", false,
         &Create<CEmailVerifyDlg>},
        {9, "Finger", "Finger", "Finger", "Retrieves data from a finger server", false, &Create<CFingerDlg>},
        {10, "Name Scan", "Name Scan", "Name Scan",
         "Obtains the domain or machine names for a range of IP addresses", false, &Create<CNameScanDlg>},
        {11, "Ping Scan", "Ping Scan", "Ping Scan", "Test connections to a number of computers", false,
         &Create<CPingScanDlg>},
        {12, "Port Scan", "Port Scan", "Port Scan", "Test a domain or IP address for a range of services",
         false, &Create<CPortScanDlg>},
        {13, "Service Scan", "Service Scan", "Service Scan",
         "Test a domain or IP address for a specific service port", false, &Create<CServiceScanDlg>},
        {14, "Character Generator", "Char. Gen.", "Character Generator",
         "Displays the output data from a Character Generator service", false, &Create<CCharGenDlg>},
        {15, "Quote of the Day", "Q.O.T.D.", "Quote of the Day",
         "Retrieves the Quote of the Day from a Quote server", false, &Create<CQotdDlg>},
        {16, "Throughput", "HTML Test", "HTML Test", "Test the transfer speed to download a Web page or file",
         false, &Create<CThroughputDlg>},
        {17, "Active Connections", "Active Connections", "Active Connections",
         "Displays all current TCP/IP network connections on this computer", true,
         &Create<CActiveConnectionsDlg>},
        {18, "Network Statistics", "Network Statistics", "Network Statistics",
         "Displays per-protocol statistics for your computer", true, &Create<CNetworkStatisticsDlg>},
        {19, "Route Table", "Route Table", "Route Table", "Displays the contents of the IP routing table",
         true, &Create<CRouteTableDlg>},
        {20, "ARP Scan", "ARP Scan", "ARP Scan", "", true, &Create<CArpScanDlg>},
        {21, "NetIP Infomation", "NetIP Info.", "Local computer IP Network Information", "", true,
         &Create<CNetIPInfoDlg>},
    };
    return tools;
}

const ToolInfo* FindTool(int command) {
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.command == command) {
            return &tool;
        }
    }
    return nullptr;
}

int DefaultTool() {
    if (const ToolInfo* ping = FindTool(kPingCommand); ping != nullptr && ping->create != nullptr) {
        return kPingCommand;
    }
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.create != nullptr) {
            return tool.command;
        }
    }
    return kPingCommand;
}
