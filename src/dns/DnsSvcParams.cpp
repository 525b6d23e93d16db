#include "dns/DnsSvcParams.h"

#include <algorithm>
#include <optional>

#include "core/Ipv4.h"
#include "dns/DnsPresentation.h"

namespace lp {
namespace {

enum SvcKey : std::uint16_t {
    kMandatory = 0,
    kAlpn = 1,
    kNoDefaultAlpn = 2,
    kPort = 3,
    kIpv4Hint = 4,
    kEch = 5,
    kIpv6Hint = 6,
    kDohPath = 7,
    kOhttp = 8,
};

std::string KeyName(std::uint16_t key) {
    static constexpr const char* kNames[] = {"mandatory", "alpn",     "no-default-alpn", "port", "ipv4hint",
                                             "ech",       "ipv6hint", "dohpath",         "ohttp"};
    return key < std::size(kNames) ? kNames[key] : "key" + std::to_string(key);
}

std::uint16_t U16At(const std::string& value, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(value[at]) << 8 |
                                      static_cast<std::uint8_t>(value[at + 1]));
}

std::optional<std::string> MandatoryText(const std::string& value) {
    if (value.empty() || value.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t at = 0; at < value.size(); at += 2) {
        text += (text.empty() ? "" : ",") + KeyName(U16At(value, at));
    }
    return text;
}

// A list of character-strings; a comma or backslash inside one is escaped, so the list reads back (A.1).
std::optional<std::string> AlpnText(const std::string& value) {
    std::string list;
    for (std::size_t at = 0; at < value.size();) {
        const std::size_t length = static_cast<std::uint8_t>(value[at]);
        if (length == 0 || value.size() - at - 1 < length) {
            return std::nullopt;
        }
        list += at == 0 ? "" : ",";
        for (const char c : value.substr(at + 1, length)) {
            list += c == ',' || c == '\\' ? std::string{'\\', c} : std::string{c};
        }
        at += 1 + length;
    }
    return value.empty() ? std::nullopt : std::optional(Quoted(list));
}

std::optional<std::string> HintText(const std::string& value, std::size_t size) {
    if (value.empty() || value.size() % size != 0) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t at = 0; at < value.size(); at += size) {
        IpAddress::V6Bytes bytes{};
        std::copy_n(value.begin() + static_cast<std::ptrdiff_t>(at), size, bytes.begin());
        const IpAddress address =
            size == 4 ? IpAddress::FromV4(static_cast<Ipv4>(U16At(value, at)) << 16 | U16At(value, at + 2))
                      : IpAddress::FromV6(bytes);
        text += (text.empty() ? "" : ",") + address.ToString();
    }
    return text;
}

// The value text of a key with a known format; "" for a key that takes no value; nullopt when malformed.
std::optional<std::string> ValueText(const DnsSvcParam& param) {
    const std::string& value = param.value;
    switch (param.key) {
        case kMandatory:
            return MandatoryText(value);
        case kAlpn:
            return AlpnText(value);
        case kNoDefaultAlpn:
        case kOhttp:
            return value.empty() ? std::optional<std::string>("") : std::nullopt;
        case kPort:
            return value.size() == 2 ? std::optional(std::to_string(U16At(value, 0))) : std::nullopt;
        case kIpv4Hint:
            return HintText(value, 4);
        case kEch:
            return value.empty() ? std::nullopt : std::optional(Base64(value));
        case kIpv6Hint:
            return HintText(value, 16);
        case kDohPath:
            return Quoted(value);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::string SvcParamsText(const std::vector<DnsSvcParam>& params) {
    std::string text;
    for (const DnsSvcParam& param : params) {
        text += text.empty() ? "" : " ";
        if (const auto value = ValueText(param)) {
            text += KeyName(param.key) + (value->empty() ? "" : "=" + *value);
        } else {
            text +=
                "key" + std::to_string(param.key) + (param.value.empty() ? "" : "=" + Quoted(param.value));
        }
    }
    return text;
}

}  // namespace lp
