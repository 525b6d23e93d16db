#include "tools/icmpcommon/EchoCli.h"

#include <charconv>

namespace lp {

FamilyPreference EchoFamilyOf(cli::Family family) {
    switch (family) {
        case cli::Family::V4:
            return FamilyPreference::V4Only;
        case cli::Family::V6:
            return FamilyPreference::V6Only;
        case cli::Family::Any:
            break;
    }
    return FamilyPreference::Any;
}

const char* EchoFamilyName(FamilyPreference family) {
    switch (family) {
        case FamilyPreference::PreferV6:
            return "prefer-ipv6";
        case FamilyPreference::V4Only:
            return "ipv4";
        case FamilyPreference::V6Only:
            return "ipv6";
        case FamilyPreference::Any:
            break;
    }
    return "any";
}

std::optional<std::uint32_t> ParseSecondsAsMs(std::string_view text, std::uint32_t minMs,
                                              std::uint32_t maxMs) {
    // Digits, then at most three decimals: a millisecond is the fields' unit.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || fraction.size() > 3 ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    std::uint64_t seconds = 0;
    std::uint64_t thousandths = 0;
    for (const std::string_view part : {whole, fraction}) {
        for (const char c : part) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
    }
    if (!whole.empty() &&
        (whole.size() > 6 ||
         std::from_chars(whole.data(), whole.data() + whole.size(), seconds).ec != std::errc())) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        thousandths =
            thousandths * 10 + (i < fraction.size() ? static_cast<std::uint64_t>(fraction[i] - '0') : 0);
    }
    const std::uint64_t ms = seconds * 1000 + thousandths;
    if (ms < minMs || ms > maxMs) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(ms);
}

cli::Fields StatisticsFields(const EchoStatistics& statistics) {
    const bool any = statistics.Replies() != 0;
    const auto figure = [any](std::uint64_t ms) {
        return any ? cli::Value{static_cast<std::int64_t>(ms)} : cli::Value{};
    };
    const std::uint64_t sent = statistics.Sent();
    return {
        {"sent", static_cast<std::int64_t>(sent)},
        {"received", static_cast<std::int64_t>(statistics.Replies())},
        {"lost", static_cast<std::int64_t>(statistics.Lost())},
        {"loss_percent",
         sent == 0 ? cli::Value{} : cli::Value{static_cast<std::int64_t>(statistics.Lost() * 100 / sent)}},
        {"min_ms", figure(statistics.MinMs())},
        {"max_ms", figure(statistics.MaxMs())},
        {"avg_ms", figure(statistics.AverageMs())}};
}

std::string ListLine(const ListRow& cells) {
    std::string line;
    ListToText(line, cells, {});
    return line;
}

}  // namespace lp
