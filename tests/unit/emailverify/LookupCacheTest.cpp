#include <gtest/gtest.h>

#include <string>

#include "tools/emailverify/engine/LookupCache.h"
#include "tools/emailverify/engine/MailExchangers.h"

namespace lp::emailverify {
namespace {

using namespace std::chrono_literals;
using Cache = LookupCache<int>;

TEST(LookupCache, AnEntryLivesForItsLifetimeAtMostSevenDays) {
    const Cache::Clock::time_point start{};
    const struct {
        std::chrono::seconds lifetime;
        std::chrono::seconds lastFound;
    } cases[] = {
        {3600s, 3599s},
        {Cache::kMaxLifetime, 604799s},
        {30 * 86400s, 604799s},  // cut to 7 days
        {1s, 0s},
    };
    for (const auto& c : cases) {
        Cache cache;
        cache.Add("mail.example.test", 7, start, c.lifetime);
        EXPECT_EQ(cache.Find("mail.example.test", start + c.lastFound), 7) << c.lifetime.count();
        EXPECT_FALSE(cache.Find("mail.example.test", start + c.lastFound + 1s)) << c.lifetime.count();
        EXPECT_FALSE(cache.Find("example.test", start));
    }
    Cache cache;
    cache.Add("mail.example.test", 7, start, 0s);
    EXPECT_EQ(cache.Size(), 0U) << "a TTL of 0 keeps nothing";
}

TEST(LookupCache, AFullCacheIsEmptiedBeforeANewEntry) {
    const Cache::Clock::time_point now{};
    Cache cache;
    for (int i = 0; i < static_cast<int>(Cache::kMaxEntries); ++i) {
        cache.Add("host" + std::to_string(i), i, now, 60s);
    }
    cache.Add("host7", 70, now, 60s);
    EXPECT_EQ(cache.Size(), Cache::kMaxEntries) << "renewing an entry is not a new one";
    EXPECT_EQ(cache.Find("host7", now), 70);
    cache.Add("one more", 1, now, 60s);
    EXPECT_EQ(cache.Size(), 1U);
    EXPECT_FALSE(cache.Find("host0", now));
    EXPECT_EQ(cache.Find("one more", now), 1);
}

TEST(MailExchangers, HostsComeLowestPreferenceFirstAtMostFifteen) {
    std::vector<DnsMx> records{{20, "b20"}, {10, "a10"}, {20, "c20"}, {5, "d5"}};
    EXPECT_EQ(HostsByPreference(records), (std::vector<std::string>{"d5", "a10", "b20", "c20"}));
    records.clear();
    for (int i = 0; i < 20; ++i) {
        records.push_back({static_cast<std::uint16_t>(100 - i), "mx" + std::to_string(i)});
    }
    const auto hosts = HostsByPreference(records);
    ASSERT_EQ(hosts.size(), kMaxMailHosts);
    EXPECT_EQ(hosts.front(), "mx19");
    EXPECT_EQ(hosts.back(), "mx5");
}

}  // namespace
}  // namespace lp::emailverify
