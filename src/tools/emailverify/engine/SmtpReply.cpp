#include "tools/emailverify/engine/SmtpReply.h"

#include <algorithm>

namespace lp::emailverify {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// RFC 5321 4.2.1: "ddd-" on every line of a reply but the last.
bool AnnouncesMore(std::string_view line) {
    return line.size() >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) && line[3] == '-';
}

}  // namespace

bool SmtpReply::Succeeded() const {
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
        return !line.empty() && line.front() >= '1' && line.front() <= '3';
    });
}

ReplyScan ScanReply(std::string_view received, const ReplyLimits& limits) {
    ReplyScan scan;
    ReplyBound bound(limits);
    const auto cutAt = [&scan](ReplyCut cut) {
        scan.cut = cut;
        scan.status = cut == ReplyCut::None ? ScanStatus::NeedMore : ScanStatus::Cut;
        return scan;
    };
    while (true) {
        const std::string_view rest = received.substr(scan.used);
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return cutAt(bound.Check(rest.size()));  // an unfinished line may already be past a bound
        }
        const std::string_view line = rest.substr(0, end + 1);
        if (const ReplyCut cut = bound.Take(line.size()); cut != ReplyCut::None) {
            return cutAt(cut);
        }
        scan.reply.lines.emplace_back(line);
        scan.used += line.size();
        if (!AnnouncesMore(line)) {
            scan.status = ScanStatus::Complete;
            return scan;
        }
        if (const ReplyCut cut = bound.Further(); cut != ReplyCut::None) {
            return cutAt(cut);
        }
    }
}

}  // namespace lp::emailverify
