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
zone:
    name: "types.test"
    zonefile: "types.test.zone"
zone:
    name: "8.b.d.0.1.0.0.2.ip6.arpa"
    zonefile: "reverse6.zone"
zone:
    name: "wire.test"
    zonefile: "wire.test.zone"
    provide-xfr: 127.0.0.0/8 NOKEY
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

// One or more records of each type beyond the classic sixteen, with the values dig is asked to agree on.
// The DNSKEY is the example of RFC 4034 5.4 (key tag 60485).
constexpr const char* kTypesZone = R"($ORIGIN types.test.
$TTL 3600
@          IN SOA    ns1.types.test. hostmaster.types.test. ( 1 7200 900 1209600 300 )
@          IN NS     ns1.types.test.
ns1        IN A      192.0.2.53
v6         IN AAAA   2001:db8::1
v6         IN AAAA   2001:db8:0:0:1:0:0:1
v6         IN AAAA   ::ffff:192.0.2.1
_sip._tcp  IN SRV    10 60 5060 sip.types.test.
_sip._tcp  IN SRV    20 0 5061 sip2.types.test.
_none._tcp IN SRV    0 0 0 .
naptr      IN NAPTR  100 10 "S" "SIP+D2U" "" _sip._udp.types.test.
naptr      IN NAPTR  102 10 "U" "E2U+sip" "!^.*$!sip:info@example.com!" .
ds         IN DS     60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118
ds         IN DS     12345 8 2 E2D3C916F6DEEAC73294E8268FB5885044A833FC5459588F4A9184CFC41A5766
host       IN SSHFP  4 2 123456789abcdef67890123456789abcdef67890123456789abcdef123456789
host       IN SSHFP  1 1 dd465c09cfa51fb45020cc83316fff21b9ec74ac
@          IN RRSIG  A 8 2 3600 20270101000000 20261201000000 12345 types.test. AQIDBAUGBwgJ
@          IN NSEC   host.types.test. A NS SOA AAAA RRSIG NSEC DNSKEY CAA TYPE1234
dskey      IN DNSKEY 256 3 5 ( AQOeiiR0GOMYkDshWoSKz9XzfwJr1AYtsmx3TGkJaNXVbfi/2pHm822aJ5iI9BMzNXxeYCmZDRD99WYwYq
                     USdjMmmAphXdvxegXd/M5+X7OrzKBaMbCVdFLUUh6DhweJBjEVv5f2wwjM9XzcnOf+EPbtG9DMBmADjFDc2w/rljwvFw== )
_443._tcp  IN TLSA   3 1 1 0C72AC70B745AC19998811B131D662C9AC69DBDBE7CB23E5B514B56664C5D3D6
svc        IN SVCB   1 svc-host.types.test. mandatory=alpn,port alpn=h2,h3 port=8443 ipv4hint=192.0.2.1,192.0.2.2 ipv6hint=2001:db8::1
svc        IN SVCB   0 svc-alias.types.test.
@          IN HTTPS  1 . alpn=h3 no-default-alpn ech=AEX+DQBBpQAgACB/sfF8Y4/j4JmkTzbgUYcnpCsCxmH2mb4sMk/tTDkgAA== key65000=abc
@          IN CAA    0 issue "letsencrypt.org"
@          IN CAA    128 iodef "mailto:security@types.test"
dkim       IN TXT    "v=DKIM1; k=rsa; " "p=MIIBIjANBgkq"
)";

constexpr const char* kReverse6Zone = R"($ORIGIN 8.b.d.0.1.0.0.2.ip6.arpa.
$TTL 3600
@       IN SOA   ns1.types.test. hostmaster.types.test. ( 1 7200 900 1209600 300 )
@       IN NS    ns1.types.test.
1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 IN PTR v6.types.test.
)";

// Built rather than written out: a TXT set over 512 octets, and enough hosts to fill several messages.
std::string WireZone() {
    std::string zone =
        "$ORIGIN wire.test.\n$TTL 600\n"
        "@ IN SOA ns.wire.test. hostmaster.wire.test. ( 2026121301 3600 600 86400 60 )\n"
        "@ IN NS ns.wire.test.\nns IN A 192.0.2.54\n";
    for (int i = 0; i < NsdServer::kBigTxtRecords; ++i) {
        const std::string head = "big-" + std::to_string(i) + "-";
        zone +=
            "big IN TXT \"" + head + std::string(NsdServer::kBigTxtLength - head.size(), 'a' + i) + "\"\n";
    }
    for (int i = 1; i <= NsdServer::kBigMxRecords; ++i) {
        zone += "mx IN MX " + std::to_string(i) + " mail-" + std::to_string(i) + ".wire.test.\n";
    }
    for (int i = 0; i < NsdServer::kWireHosts; ++i) {
        zone += "h" + std::to_string(i) + " IN A 198.51.100." + std::to_string(i % 250 + 1) + "\n";
    }
    return zone;
}

std::string Replaced(std::string text, const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace

testing::AssertionResult NsdServer::Start() {
    std::string config = Replaced(Replaced(kConfig, "@DIR@", m_dir.Path()), "@ADDRESS@", m_address);
    bool written = m_dir.Ok() && m_dir.Write("lp.test.zone", kZone) &&
                   m_dir.Write("reverse.zone", kReverseZone) && m_dir.Write("types.test.zone", kTypesZone) &&
                   m_dir.Write("reverse6.zone", kReverse6Zone) && m_dir.Write("wire.test.zone", WireZone());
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
