#include "dns/DnsPresentation.h"

#include <ctime>

#include "core/MessageFormat.h"
#include "core/SafeText.h"

namespace lp {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto octet = static_cast<std::uint8_t>(byte);
        text += kDigits[octet >> 4];
        text += kDigits[octet & 0xF];
    }
    return text;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < count ? static_cast<std::uint8_t>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=';
        }
    }
    return text;
}

std::string DataName(const std::string& name) {
    return name.empty() ? "." : name;
}

std::string FieldText(std::string_view bytes) {
    return SafeCell(bytes);
}

std::string Quoted(std::string_view bytes) {
    std::string escaped;
    escaped.reserve(bytes.size() + 2);
    for (const char byte : bytes) {
        if (byte == '"' || byte == '\\') {
            escaped += '\\';
        }
        escaped += byte;
    }
    return "\"" + FieldText(escaped) + "\"";
}

std::string DnssecTime(std::uint32_t seconds) {
    const std::time_t time = seconds;
    std::tm parts{};
    gmtime_r(&time, &parts);
    return Printf("%04d%02d%02d%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace lp
