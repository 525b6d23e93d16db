#include "tools/icmpcommon/EchoCli.h"

#include <charconv>

namespace lp {

EchoFamily EchoFamilyOf(cli::Family family) {
    switch (family) {
        case cli::Family::V4:
            return EchoFamily::V4Only;
        case cli::Family::V6:
            return EchoFamily::V6Only;
        case cli::Family::Any:
            break;
    }
    return EchoFamily::Any;
}

const char* EchoFamilyName(EchoFamily family) {
    switch (family) {
        case EchoFamily::PreferV6:
            return "prefer-ipv6";
        case EchoFamily::V4Only:
            return "ipv4";
        case EchoFamily::V6Only:
            return "ipv6";
        case EchoFamily::Any:
            break;
    }
    return "any";
}

std::string FamilyClash(const Target& target, EchoFamily family) {
    if (!target.address) {
        return {};
    }
    const bool v6 = target.address->GetFamily() == IpAddress::Family::V6;
    if (v6 && family == EchoFamily::V4Only) {
        return "-4 was given with the IPv6 address " + target.text;
    }
    if (!v6 && family == EchoFamily::V6Only) {
        return "-6 was given with the IPv4 address " + target.text;
    }
    return {};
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
