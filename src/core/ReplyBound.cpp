#include "core/ReplyBound.h"

namespace lp {
namespace {

// Whole seconds where the time is one, milliseconds otherwise.
std::string TimeText(std::chrono::milliseconds time) {
    if (time.count() % 1000 == 0) {
        return std::to_string(time.count() / 1000) + " s";
    }
    return std::to_string(time.count()) + " ms";
}

}  // namespace

void ReplyBound::Begin() {
    m_until = Deadline::In(m_limits.time);
    m_lines = 0;
    m_bytes = 0;
}

ReplyCut ReplyBound::Check(std::size_t size) const noexcept {
    if (size > m_limits.lineBytes) {
        return ReplyCut::LongLine;
    }
    if (size > m_limits.bytes - m_bytes) {
        return ReplyCut::Bytes;
    }
    return ReplyCut::None;
}

ReplyCut ReplyBound::Take(std::size_t size) noexcept {
    const ReplyCut cut = Check(size);
    if (cut == ReplyCut::None) {
        ++m_lines;
        m_bytes += size;
    }
    return cut;
}

ReplyCut ReplyBound::Further(Deadline::Clock::time_point now) const noexcept {
    if (m_lines >= m_limits.lines) {
        return ReplyCut::Lines;
    }
    if (m_bytes >= m_limits.bytes) {
        return ReplyCut::Bytes;
    }
    if (m_until.Expired(now)) {
        return ReplyCut::Time;
    }
    return ReplyCut::None;
}

std::string ReplyCutNote(ReplyCut cut, const ReplyLimits& limits) {
    switch (cut) {
        case ReplyCut::None:
            break;
        case ReplyCut::Lines:
            return "[The reply was cut after " + std::to_string(limits.lines) + " lines.]\r\n";
        case ReplyCut::Bytes:
            return "[The reply was cut at " + std::to_string(limits.bytes) + " bytes.]\r\n";
        case ReplyCut::LongLine:
            return "[The reply was cut at a line longer than " + std::to_string(limits.lineBytes) +
                   " bytes.]\r\n";
        case ReplyCut::Time:
            return "[The reply was not complete after " + TimeText(limits.time) + ".]\r\n";
        case ReplyCut::Closed:
            return "[The reply was cut: the server closed the connection.]\r\n";
    }
    return {};
}

}  // namespace lp
