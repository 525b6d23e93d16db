#pragma once

#include <cstdint>

namespace lp {

struct EchoStart {
    std::uint16_t identifier = 0;
    std::uint16_t firstSequence = 0;
};

// Process-wide: every call gets an identifier no other of the last 65535 calls got, so two echo channels of
// one process that both see every ICMP packet (raw sockets) never claim each other's answers; identifiers
// start at a random point so that another process is unlikely to use the same ones. The first sequence
// number is random too, so a late answer to a closed channel does not fit the next one. Safe to call from
// several threads, the first call included.
EchoStart NextEchoStart();

}  // namespace lp
