#pragma once

#include <cstdint>
#include <string>

namespace lp::test {

enum class Transport { Tcp, Udp };

// An address and port as the tests write them ("127.0.17.1", 17; "::1", 13).
struct Endpoint {
    std::string address;
    std::uint16_t port = 0;
    Transport transport = Transport::Tcp;

    std::string ToString() const {
        return address + ":" + std::to_string(port) + (transport == Transport::Tcp ? "/tcp" : "/udp");
    }
};

}  // namespace lp::test
