#include "tools/servicescan/engine/ProbeLine.h"

#include <algorithm>

namespace lp::servicescan {

std::size_t LineReader::Take(std::string_view waiting) {
    const std::string_view window = waiting.substr(0, std::min(waiting.size(), Room()));
    std::size_t count = window.size();
    if (!m_line.empty() && m_line.back() == '\r' && !window.empty() && window.front() == '\n') {
        count = 1;
    } else if (const std::size_t end = window.find("\r\n"); end != std::string_view::npos) {
        count = end + 2;
    }
    m_line.append(window.substr(0, count));
    return count;
}

bool LineReader::Complete() const noexcept {
    return m_line.size() >= kLineLimit || m_line.ends_with("\r\n");
}

}  // namespace lp::servicescan
