#pragma once

#include <chrono>
#include <string>

#include "core/HostLookup.h"
#include "core/Socket.h"

namespace lp {

// Why a connection, lookup or wait gave nothing, in the words a page's status line and the command line
// show beside the tool's own message ("Connection refused", "No answer after 5 s", "Name not found").
// Empty when there is nothing to say: a Stop, or no failure at all.

inline constexpr const char* kNameNotFound = "Name not found";

std::string NoAnswerAfter(std::chrono::milliseconds waited);

std::string LookupFailureText(LookupStatus status);

// For a call that did not give Ok: the socket's errno text for an error, NoAnswerAfter(waited) for a
// deadline that passed, "Closed by the server" for a close.
std::string IoFailureText(IoStatus status, const Socket& socket, std::chrono::milliseconds waited);

}  // namespace lp
