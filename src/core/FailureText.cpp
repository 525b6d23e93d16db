#include "core/FailureText.h"

namespace lp {

std::string NoAnswerAfter(std::chrono::milliseconds waited) {
    // Whole seconds, rounded up: a wait of 500 ms is no answer after 1 s, never after 0 s.
    const auto seconds = (waited.count() + 999) / 1000;
    return "No answer after " + std::to_string(seconds) + " s";
}

std::string LookupFailureText(LookupStatus status) {
    return status == LookupStatus::NotFound ? kNameNotFound : "";
}

std::string IoFailureText(IoStatus status, const Socket& socket, std::chrono::milliseconds waited) {
    switch (status) {
        case IoStatus::Error:
            return ErrorText(socket.LastError());
        case IoStatus::TimedOut:
            return NoAnswerAfter(waited);
        case IoStatus::Closed:
            return "Closed by the server";
        default:
            return {};
    }
}

}  // namespace lp
