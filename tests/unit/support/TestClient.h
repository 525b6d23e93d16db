#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lp::test {

// A plain blocking client for checking the fixtures themselves; every wait is bounded (5 s) so that a
// broken fixture fails a test instead of hanging it.
class TestClient final {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connect(const std::string& address, std::uint16_t port);
    bool Send(std::string_view bytes);
    // Up to `limit` bytes, or to the end of the stream; error() tells how it ended (0: the peer closed).
    std::string Read(std::size_t limit = SIZE_MAX);
    int Error() const { return m_error; }
    void Close();

private:
    int m_fd = -1;
    int m_error = 0;
};

// One datagram out, one back (empty when none came within 2 s).
std::string UdpExchange(const std::string& address, std::uint16_t port, std::string_view payload);

}  // namespace lp::test
