#include "tools/time/engine/TimeServers.h"

namespace lp::time {

const std::vector<std::string>& PublicTimeServers() {
    static const std::vector<std::string> servers{
        // NIST: SNTP, and Time (RFC 868) over TCP
        "time.nist.gov",
        "time-a-g.nist.gov",
        "time-b-g.nist.gov",
        "time-c-g.nist.gov",
        "time-d-g.nist.gov",
        "time-a-wwv.nist.gov",
        "time-b-wwv.nist.gov",
        "time-c-wwv.nist.gov",
        "time-d-wwv.nist.gov",
        "time-a-b.nist.gov",
        "time-b-b.nist.gov",
        "time-c-b.nist.gov",
        "time-d-b.nist.gov",
        "utcnist.colorado.edu",
        "utcnist2.colorado.edu",
        // SNTP only
        "pool.ntp.org",
        "0.pool.ntp.org",
        "1.pool.ntp.org",
        "2.pool.ntp.org",
        "3.pool.ntp.org",
        "africa.pool.ntp.org",
        "asia.pool.ntp.org",
        "europe.pool.ntp.org",
        "north-america.pool.ntp.org",
        "oceania.pool.ntp.org",
        "south-america.pool.ntp.org",
        "time.google.com",
        "time1.google.com",
        "time2.google.com",
        "time3.google.com",
        "time4.google.com",
        "time.cloudflare.com",
        "time.windows.com",
        "time.apple.com",
        "ntp.ubuntu.com",
        "ptbtime1.ptb.de",
        "ptbtime2.ptb.de",
        "ptbtime3.ptb.de",
    };
    return servers;
}

}  // namespace lp::time
