#include "tools/chargen/engine/CharGenEngine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/Connect.h"

namespace lp::chargen {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t MsSince(Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// None for an open-ended run.
Deadline EndOfRun(const Options& options) {
    return options.durationMs < 0 ? Deadline::Never()
                                  : Deadline::In(std::chrono::milliseconds(options.durationMs));
}

}  // namespace

std::uint64_t BytesPerSecond(std::uint64_t totalBytes, std::uint64_t elapsedMs) {
    if (elapsedMs == 0) {
        elapsedMs = 1;
    }
    return totalBytes / elapsedMs * 1000 + totalBytes % elapsedMs * 1000 / elapsedMs;
}

void AddReceive(Figures& figures, std::size_t bytes, std::uint64_t elapsedMs) {
    figures.elapsedMs = std::max<std::uint64_t>(elapsedMs, 1);
    figures.totalBytes += bytes;
    figures.averageRate = BytesPerSecond(figures.totalBytes, figures.elapsedMs);
    figures.highestRate = std::max(figures.highestRate, figures.averageRate);
    figures.lowestRate = std::min(figures.lowestRate, figures.averageRate);
}

Result Run(const Options& options, const CancelToken& cancel, Listener* listener) {
    Result result;
    Connection connection = ConnectTo(options.target, options.port, cancel, false, options.family);
    if (connection.outcome != ConnectOutcome::Connected) {
        result.cancelled = connection.outcome == ConnectOutcome::Cancelled;
        result.failure = connection.failure;
        return result;
    }
    Socket& socket = connection.socket;
    result.connected = true;
    const Clock::time_point start = Clock::now();
    const Deadline end = EndOfRun(options);
    int chunksLeft = kShownChunks;
    std::vector<char> buffer(kReceiveBytes);
    char* chunk = buffer.data();
    for (;;) {
        if (end.Expired()) {
            break;
        }
        std::size_t received = 0;
        const IoStatus status = socket.Receive(chunk, buffer.size(), received, cancel, end);
        if (status != IoStatus::Ok) {
            result.cancelled = status == IoStatus::Cancelled;
            break;
        }
        AddReceive(result.figures, received, MsSince(start));
        if (chunksLeft > 0) {
            --chunksLeft;
            const std::string_view text(chunk, ::strnlen(chunk, std::min(received, kChunkBytes)));
            result.shownText += text;
            if (listener != nullptr) {
                listener->OnChunk(text);
            }
        }
        if (listener != nullptr) {
            listener->OnFigures(result.figures);
        }
    }
    return result;
}

}  // namespace lp::chargen
