#include <gtest/gtest.h>

#include "tools/netipinfo/engine/NetIpInfoEngine.h"

namespace lp::netipinfo {
namespace {

struct DomainCase {
    const char* resolvConf;
    const char* hostName;
    const char* domain;
};

// resolv.conf(5): "domain" and "search" exclude each other, the last one in the file wins; the host name's
// domain only serves when neither is there.
TEST(NetIpInfoDomain, TheLastOfDomainAndSearchWinsOverTheHostName) {
    const DomainCase cases[] = {
        {"domain lp.test\nsearch a.example b.example\n", "box.host.example", "a.example"},
        {"search a.example b.example\ndomain lp.test\n", "box.host.example", "lp.test"},
        {"search a.example\n", "box.host.example", "a.example"},
        {"domain lp.test\n", "box.host.example", "lp.test"},
        {"domain one.test\ndomain two.test\n", "box", "two.test"},
        {"nameserver 192.0.2.53\n", "box.host.example", "host.example"},
        {"", "box", ""},
        {"# search commented.example\n; domain commented.example\nnameserver 192.0.2.53\n", "box.h.example",
         "h.example"},
        {"search\ndomain\n", "box.h.example", "h.example"},  // a keyword without a name sets nothing
        {"domain\tlp.test # the office\r\n", "box", "lp.test"},
    };
    for (const DomainCase& c : cases) {
        EXPECT_EQ(LocalDomain(c.resolvConf, c.hostName), c.domain) << c.resolvConf << " / " << c.hostName;
    }
}

}  // namespace
}  // namespace lp::netipinfo
