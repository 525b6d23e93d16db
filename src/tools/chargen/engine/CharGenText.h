#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/chargen/engine/CharGenEngine.h"

namespace lp::chargen {

// The five figures as the page's value labels show them.
struct FigureTexts {
    std::string total;
    std::string time;
    std::string average;
    std::string highest;
    std::string lowest;
};

// What Clear (and every Go) puts in the labels.
FigureTexts ClearedTexts();
// The figures of a run; the cleared texts while nothing has arrived.
FigureTexts TextsOf(const Figures& figures);
// Whole seconds, a point and three digits of milliseconds: 2045 -> "2.045 sec".
std::string TimeText(std::uint64_t elapsedMs);

// The shown chunks as the result text holds them: every line end CR LF, control characters shown.
std::string ResultText(std::string_view shownText);

// "Character Generator", the address and the five figure lines, an empty line, the result text.
std::string Report(const std::string& target, const FigureTexts& figures, const std::string& resultText);

}  // namespace lp::chargen
