#include "icmp/EchoIdentifiers.h"

#include <mutex>
#include <random>

namespace lp {
namespace {

class EchoStartSource final {
public:
    EchoStartSource() : m_random(std::random_device{}()) {
        m_nextIdentifier = static_cast<std::uint16_t>(m_random());
    }

    EchoStart Next() {
        std::lock_guard lock(m_mutex);
        EchoStart start;
        start.identifier = m_nextIdentifier++;
        start.firstSequence = static_cast<std::uint16_t>(m_random());
        return start;
    }

private:
    std::mutex m_mutex;
    std::mt19937 m_random;
    std::uint16_t m_nextIdentifier = 0;
};

}  // namespace

EchoStart NextEchoStart() {
    // A function-local static is built once even when two threads make the first call together.
    static EchoStartSource source;
    return source.Next();
}

}  // namespace lp
