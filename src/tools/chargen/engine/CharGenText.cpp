#include "tools/chargen/engine/CharGenText.h"

#include "core/SafeText.h"
#include "core/Text.h"

namespace lp::chargen {
namespace {

std::string RateText(std::uint64_t bytesPerSecond) {
    return std::to_string(bytesPerSecond) + " bps";
}

}  // namespace

FigureTexts ClearedTexts() {
    return {"0 Bytes", "0.0 sec", "0 bps", "0 bps", "0 bps"};
}

FigureTexts TextsOf(const Figures& figures) {
    if (figures.totalBytes == 0) {
        return ClearedTexts();
    }
    return {std::to_string(figures.totalBytes) + " bytes", TimeText(figures.elapsedMs),
            RateText(figures.averageRate), RateText(figures.highestRate), RateText(figures.lowestRate)};
}

std::string TimeText(std::uint64_t elapsedMs) {
    std::string millis = std::to_string(elapsedMs % 1000);
    millis.insert(0, 3 - millis.size(), '0');
    return std::to_string(elapsedMs / 1000) + "." + millis + " sec";
}

std::string ResultText(std::string_view shownText) {
    // A server's escapes and zero octets are shown, never sent to the terminal that reads the report.
    return SafeText(ToCrLfLines(shownText));
}

std::string Report(const std::string& target, const FigureTexts& figures, const std::string& resultText) {
    return "Character Generator\r\nInternet Address: " + target + "\r\nTotal: " + figures.total +
           "\r\nTime: " + figures.time + "\r\nAvg: " + figures.average + "\r\nMax: " + figures.highest +
           "\r\nMin: " + figures.lowest + "\r\n\r\n" + resultText + "\r\n";
}

}  // namespace lp::chargen
