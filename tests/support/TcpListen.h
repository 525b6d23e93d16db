#pragma once

#include <cstdint>
#include <string>

namespace lp::test {

// A non-blocking TCP socket listening on an IPv4 or IPv6 address (SO_REUSEADDR, close-on-exec). Port 0 lets
// the system choose; port is set to the one bound. -1, with the reason in error, when it cannot listen.
int ListenTcp(const std::string& address, std::uint16_t& port, std::string& error);

}  // namespace lp::test
