#include "NsdServer.h"

namespace lp::test {
namespace {

// Rate limiting off, or a fast test gets its answers dropped; ANY answered rather than refused.
constexpr const char* kConfig = R"(server:
    ip-address: @ADDRESS@
    port: 53
    username: ""
    chroot: ""
    database: ""
    zonesdir: "@DIR@"
    zonelistfile: "@DIR@/zone.list"
    xfrdfile: "@DIR@/xfrd.state"
    pidfile: "@DIR@/nsd.pid"
    logfile: "@DIR@/nsd.log"
    refuse-any: no
    rrl-ratelimit: 0
    rrl-whitelist-ratelimit: 0
remote-control:
    control-enable: no
zone:
    name: "lp.test"
    zonefile: "lp.test.zone"
zone:
    name: "2.0.192.in-addr.arpa"
    zonefile: "reverse.zone"
)";

constexpr const char* kZone = R"($ORIGIN lp.test.
$TTL 3600
@       IN SOA   ns1.lp.test. hostmaster.lp.test. ( 4294967295 7200 900 1209600 300 )
@       IN NS    ns1.lp.test.
@       IN MX    10 mail.lp.test.
@       IN TXT   "v=lp test text" "second string"
ns1     IN A     192.0.2.53
mail    IN A     192.0.2.25
host    IN A     192.0.2.10
host    IN A     192.0.2.11
host    IN HINFO "x86-64" "Linux"
host    IN WKS   192.0.2.10 TCP ( smtp ftp telnet )
www     IN CNAME host.lp.test.
md      IN MD    mail.lp.test.
mf      IN MF    mail.lp.test.
mb      IN MB    mail.lp.test.
mg      IN MG    user.lp.test.
mr      IN MR    user.lp.test.
minfo   IN MINFO admin.lp.test. errors.lp.test.
null    IN NULL  \# 5 6e756c6c21
)";

constexpr const char* kReverseZone = R"($ORIGIN 2.0.192.in-addr.arpa.
$TTL 3600
@       IN SOA   ns1.lp.test. hostmaster.lp.test. ( 1 7200 900 1209600 300 )
@       IN NS    ns1.lp.test.
10      IN PTR   host.lp.test.
)";

std::string Replaced(std::string text, const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace

testing::AssertionResult NsdServer::Start() {
    std::string config = Replaced(Replaced(kConfig, "@DIR@", m_dir.Path()), "@ADDRESS@", m_address);
    bool written =
        m_dir.Ok() && m_dir.Write("lp.test.zone", kZone) && m_dir.Write("reverse.zone", kReverseZone);
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        const std::string file = "own" + std::to_string(i) + ".zone";
        config += "zone:\n    name: \"" + m_zones[i].name + "\"\n    zonefile: \"" + file + "\"\n";
        written = written && m_dir.Write(file, m_zones[i].text);
    }
    if (!written || !m_dir.Write("nsd.conf", config)) {
        return testing::AssertionFailure() << "cannot write nsd's files";
    }
    ServerOptions options;
    options.argv = {"nsd", "-d", "-c", m_dir.File("nsd.conf")};
    options.logFile = m_dir.File("nsd.out");
    options.ready = {Endpoint{m_address, 53, Transport::Udp}};
    return m_process.Start(options);
}

}  // namespace lp::test
