// Feeds a byte stream to the Service Scan line reader in pieces cut where the input says, as a socket
// would have them waiting, and plays the lines to every probe. Input: a run of pieces, each a length byte
// and that many bytes (the last piece takes what is left).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/servicescan/engine/ProbeLine.h"
#include "tools/servicescan/engine/ServiceProbes.h"

namespace {

using lp::servicescan::kLineLimit;

void Check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// A line ends at its first CR LF, or at the limit, or at the end of the stream; nothing of the next line
// is taken.
void CheckLine(const std::string& line, bool streamEnded) {
    Check(line.size() <= kLineLimit);
    const std::size_t end = line.find("\r\n");
    if (end != std::string::npos) {
        Check(end + 2 == line.size());
    } else {
        Check(line.size() == kLineLimit || streamEnded);
    }
}

void PlayProbes(const std::vector<std::string>& lines) {
    for (const lp::servicescan::Service service : lp::servicescan::kAllServices) {
        const auto probe = lp::servicescan::MakeProbe(service);
        lp::servicescan::ProbeStep step = probe->Start();
        for (const std::string& line : lines) {
            if (step.recognised || line.empty()) {
                break;
            }
            step = probe->OnLine(line);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string stream;
    std::string waiting;
    std::vector<std::string> lines;
    lp::servicescan::LineReader reader;
    while (!input.empty()) {
        const std::size_t length = static_cast<std::uint8_t>(input.front());
        input.remove_prefix(1);
        const std::string_view piece = input.substr(0, length);
        input.remove_prefix(piece.size());
        stream += piece;
        waiting += piece;
        while (!waiting.empty()) {
            const std::size_t room = reader.Room();
            const std::size_t taken = reader.Take(waiting);
            Check(taken <= room && taken <= waiting.size());
            waiting.erase(0, taken);
            if (!reader.Complete()) {
                Check(taken > 0 || room == 0);
                break;
            }
            CheckLine(reader.Line(), false);
            lines.push_back(reader.Line());
            reader.Reset();
        }
    }
    if (!reader.Line().empty()) {
        CheckLine(reader.Line(), true);
        lines.push_back(reader.Line());
    }
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
    }
    Check(joined == stream);
    PlayProbes(lines);
    return 0;
}
