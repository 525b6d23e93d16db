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

ReplyScan ScanReply(std::string_view received) {
    ReplyScan scan;
    while (true) {
        const std::string_view rest = received.substr(scan.used);
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            const bool tooLong = rest.size() > kMaxReplyLine || scan.used + rest.size() > kMaxReplyBytes;
            scan.status = tooLong ? ScanStatus::TooLong : ScanStatus::NeedMore;
            return scan;
        }
        if (end + 1 > kMaxReplyLine || scan.used + end + 1 > kMaxReplyBytes) {
            scan.status = ScanStatus::TooLong;
            return scan;
        }
        const std::string_view line = rest.substr(0, end + 1);
        scan.reply.lines.emplace_back(line);
        scan.used += line.size();
        if (!AnnouncesMore(line)) {
            scan.status = ScanStatus::Complete;
            return scan;
        }
    }
}

}  // namespace lp::emailverify
