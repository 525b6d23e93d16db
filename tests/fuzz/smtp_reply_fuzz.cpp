// Feeds arbitrary bytes to the SMTP reply reader as if a mail server had sent them, whole and cut in two,
// and checks that a reply read is exactly the bytes it used and does not depend on how they arrived.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/emailverify/engine/SmtpReply.h"

namespace {

using lp::emailverify::ReplyScan;
using lp::emailverify::ScanReply;
using lp::emailverify::ScanStatus;

void Check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void CheckScan(std::string_view input, const ReplyScan& scan) {
    Check(scan.used <= input.size());
    std::string joined;
    for (std::size_t i = 0; i < scan.reply.lines.size(); ++i) {
        const std::string& line = scan.reply.lines[i];
        Check(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
        Check(line.size() <= lp::kReplyLimits.lineBytes);
        joined += line;
    }
    Check(joined == input.substr(0, scan.used));
    Check(scan.used <= lp::kReplyLimits.bytes);
    Check(scan.reply.lines.size() <= lp::kReplyLimits.lines);
    Check((scan.status == ScanStatus::Cut) == (scan.cut != lp::ReplyCut::None));
    if (scan.status == ScanStatus::Complete) {
        Check(!scan.reply.lines.empty());
    }
    static_cast<void>(scan.reply.Succeeded());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says where the bytes are cut, as if they came in two receives.
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = input.empty() ? 0 : data[0] % (input.size() + 1);
    const ReplyScan whole = ScanReply(input);
    CheckScan(input, whole);
    const ReplyScan part = ScanReply(input.substr(0, cut));
    CheckScan(input.substr(0, cut), part);
    // A reply complete in the first piece is the same reply when the rest has come too, and a reply that
    // ends inside the first piece is already complete there.
    if (part.status == ScanStatus::Complete) {
        Check(whole.status == ScanStatus::Complete && whole.used == part.used);
    }
    if (whole.status == ScanStatus::Complete && whole.used <= cut) {
        Check(part.status == ScanStatus::Complete && part.used == whole.used);
    }
    return 0;
}
