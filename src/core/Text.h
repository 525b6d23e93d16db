#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lp {

// Reduces what the user typed to a host name or address:
//  1. trim white space; empty -> false;
//  2. a URL (scheme://[user@]host[:port][/object]) -> its host; object, port and scheme handed out;
//     the object is the rest from the first '/', '?' or '#' after the host, always starting with '/' (empty
//     when there is none); the service is the scheme in lower case; the port is the written one or, when none
//     is written, that of http (80), https (443) or ftp (21), and for other schemes the output is left alone.
//     A written port that is not a decimal 1..65535 makes the text no URL; an IPv6 host in brackets
//     (http://[2001:db8::1]:8080/) is handed out without them, a zone written "%25" (RFC 6874) as "%";
//  3. else text with '@' -> the host after the first '@', cut at the first ']' or '>', or the address
//     literal in brackets right after the '@' ([192.0.2.1], [IPv6:2001:db8::1]) without them; the user
//     part before it, with everything up to and including the first '[' or '<' removed, is handed out as
//     object (both are trimmed again);
//  4. else the trimmed text, an IPv6 address in brackets without them.
// The optional outputs are left alone when the rule that applies does not produce them.
bool ParseTarget(std::string& text, std::string* object = nullptr, std::uint16_t* port = nullptr,
                 std::string* service = nullptr);

// Every LF not already preceded by CR gets one.
std::string ToCrLf(std::string_view text);
// CR LF, a lone CR and a lone LF each become CR LF: the line ends a result text shows for received bytes.
std::string ToCrLfLines(std::string_view text);

std::string Trim(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace lp
