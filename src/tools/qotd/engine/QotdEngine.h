#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "tools/common/StreamQuery.h"

namespace lp::qotd {

inline constexpr std::uint16_t kPort = 17;
// A quotation is a few lines; a server that never stops sending must not exhaust memory.
inline constexpr std::size_t kMaxQuoteBytes = kMaxReplyBytes;

struct Options {
    Target target;  // an empty text means "localhost"
    std::uint16_t port = kPort;
    std::size_t maxBytes = kMaxQuoteBytes;
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

using Result = StreamReply;

// One connection: nothing is sent; the server sends its quotation and closes.
Result FetchQuote(const Options& options, const CancelToken& cancel);

// The page's result text for a run: line feeds made CR LF, and a note when the text was cut.
std::string ResultText(const Result& result);

// "Quote of the Day", the address line, an empty line, the result text and a line end.
std::string Report(const std::string& address, const std::string& resultText);

}  // namespace lp::qotd
