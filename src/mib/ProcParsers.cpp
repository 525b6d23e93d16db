#include "mib/ProcParsers.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace lp::mib {
namespace {

// Fills words with the line's words; the caller's vector is reused so a long file costs no allocation a line.
void Split(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        words.push_back(line.substr(start, end - start));
        at = end;
    }
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    Split(line, words);
    return words;
}

std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

bool ParseCounter(std::string_view word, std::uint64_t& value) {
    const bool negative = !word.empty() && word.front() == '-';
    if (negative) {
        word.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), magnitude);
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
        return false;
    }
    value = negative ? 0 - magnitude : magnitude;
    return true;
}

template <typename T>
bool ParseHex(std::string_view word, T& value) {
    if (word.empty() || word.size() > sizeof(T) * 2) {
        return false;
    }
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    return error == std::errc() && end == word.data() + word.size();
}

// "0100007F:0016": the kernel prints the address as the number it holds in network order, in the host's
// own byte order, and the port already in host order.
bool ParseEndPoint(std::string_view word, Ipv4& address, std::uint16_t& port) {
    const std::size_t colon = word.find(':');
    if (colon != 8) {
        return false;
    }
    std::uint32_t raw = 0;
    if (!ParseHex(word.substr(0, colon), raw) || !ParseHex(word.substr(colon + 1), port)) {
        return false;
    }
    address = ntohl(raw);
    return true;
}

// An IPv6 end point is printed as four such 32-bit words (net/ipv6/tcp_ipv6.c, "%08X%08X%08X%08X"), each
// the host's reading of four address octets.
bool ParseEndPoint(std::string_view word, IpAddress& address, std::uint16_t& port) {
    const std::size_t colon = word.find(':');
    if (colon != 32 || !ParseHex(word.substr(colon + 1), port)) {
        return false;
    }
    IpAddress::V6Bytes bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint32_t raw = 0;
        if (!ParseHex(word.substr(i * 8, 8), raw)) {
            return false;
        }
        std::memcpy(bytes.data() + i * 4, &raw, sizeof raw);
    }
    address = IpAddress::FromV6(bytes);
    return true;
}

template <typename Entry>
std::vector<Entry> ParseSocketLines(std::string_view bytes) {
    const std::vector<std::string_view> lines = Lines(bytes);
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    std::vector<std::string_view> words;
    for (const std::string_view line : lines) {
        Split(line, words);
        if (words.size() < 4 || words[0].empty() || words[0].back() != ':') {
            continue;
        }
        Entry entry;
        if (!ParseEndPoint(words[1], entry.localAddress, entry.localPort) ||
            !ParseEndPoint(words[2], entry.remoteAddress, entry.remotePort) ||
            !ParseHex(words[3], entry.kernelState)) {
            continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

SnmpCounters ParseProcSnmp(std::string_view bytes) {
    SnmpCounters counters;
    const std::vector<std::string_view> lines = Lines(bytes);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> names = Split(lines[i]);
        const std::vector<std::string_view> values = Split(lines[i + 1]);
        if (names.size() < 2 || names.size() != values.size() || names[0] != values[0] ||
            names[0].back() != ':') {
            continue;
        }
        std::map<std::string, std::uint64_t>& group =
            counters[std::string(names[0].substr(0, names[0].size() - 1))];
        for (std::size_t k = 1; k < names.size(); ++k) {
            std::uint64_t value = 0;
            if (ParseCounter(values[k], value)) {
                group[std::string(names[k])] = value;
            }
        }
        ++i;
    }
    return counters;
}

std::vector<SocketEntry> ParseProcSockets(std::string_view bytes) {
    return ParseSocketLines<SocketEntry>(bytes);
}

std::vector<Socket6Entry> ParseProcSockets6(std::string_view bytes) {
    return ParseSocketLines<Socket6Entry>(bytes);
}

SnmpCounters ParseProcSnmp6(std::string_view bytes) {
    SnmpCounters counters;
    std::vector<std::string_view> words;
    for (const std::string_view line : Lines(bytes)) {
        Split(line, words);
        std::uint64_t value = 0;
        if (words.size() != 2 || !ParseCounter(words[1], value)) {
            continue;
        }
        const std::size_t six = words[0].find('6');
        if (six == std::string_view::npos || six == 0 || six + 1 == words[0].size()) {
            continue;
        }
        counters[std::string(words[0].substr(0, six + 1))][std::string(words[0].substr(six + 1))] = value;
    }
    return counters;
}

}  // namespace lp::mib
