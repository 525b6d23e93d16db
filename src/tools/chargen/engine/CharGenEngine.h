#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/CancelToken.h"
#include "core/HostLookup.h"
#include "core/IpAddress.h"
#include "core/Socket.h"

namespace lp::chargen {

inline constexpr std::uint16_t kPort = 19;
// Each receive takes what the socket holds, up to this much: small reads would measure this program's
// calls rather than the link.
inline constexpr std::size_t kReceiveBytes = 64 * 1024;
// Only the first receives of a run are shown as text, each cut to this many characters; after that only
// the figures change.
inline constexpr std::size_t kChunkBytes = 512;
inline constexpr int kShownChunks = 3;
inline constexpr int kUntilStop = -1;  // a duration: no limit

struct Options {
    Target target;  // an empty text means "localhost"
    std::uint16_t port = kPort;
    int durationMs = kUntilStop;                      // the page runs until Stop or the server closes
    FamilyPreference family = FamilyPreference::Any;  // the family of a name's address
};

// The running figures of one run, 64-bit throughout: loopback passes 4 GB within a minute.
struct Figures {
    std::uint64_t totalBytes = 0;
    std::uint64_t elapsedMs = 0;
    std::uint64_t averageRate = 0;  // bytes per second over the whole run so far
    std::uint64_t highestRate = 0;
    std::uint64_t lowestRate = std::numeric_limits<std::uint64_t>::max();
};

// Counts one receive at elapsedMs (at least 1) after the start. The highest and lowest rates follow the
// running average, not the rate of single receives.
void AddReceive(Figures& figures, std::size_t bytes, std::uint64_t elapsedMs);

// total * 1000 / elapsedMs without overflow.
std::uint64_t BytesPerSecond(std::uint64_t totalBytes, std::uint64_t elapsedMs);

class Listener {
public:
    virtual ~Listener() = default;
    // One of the first kShownChunks receives, cut at kChunkBytes and at its first zero octet.
    virtual void OnChunk(std::string_view text) = 0;
    // After every receive.
    virtual void OnFigures(const Figures& figures) = 0;
};

struct Result {
    bool connected = false;
    bool cancelled = false;  // ended by Stop
    std::string failure;     // why the connect failed (core/FailureText.h)
    Figures figures;
    std::string shownText;  // the shown chunks, as OnChunk had them
};

// Connects and counts the stream until Stop, the server's close, an error or options.durationMs.
Result Run(const Options& options, const CancelToken& cancel, Listener* listener = nullptr);

}  // namespace lp::chargen
