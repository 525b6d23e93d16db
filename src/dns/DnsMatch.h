#pragma once

#include <cstdint>
#include <span>

namespace lp {

// Whether a received message is the server's reply to the query: the same ID, QR set, and one question
// of the same name (RFC 4343: letters compared without regard to case), type and class (RFC 1035 7.3,
// RFC 5452 9.1). Anything else, a well-formed answer to another question included, is not. Where the
// question may be left out (the messages after the first of a zone transfer, RFC 5936 2.2.1), a message
// without one passes on its ID and QR. An error reply without its question is not taken either: anyone who
// guessed the ID could end a query with it.
[[nodiscard]] bool AnswersQuery(std::span<const std::uint8_t> reply, std::span<const std::uint8_t> query,
                                bool questionRequired = true);

}  // namespace lp
