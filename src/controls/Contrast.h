#pragma once

#include <QColor>
#include <QPalette>

// Legibility of text on the colours the pages set themselves, whatever the desktop's palette.
namespace contrast {

// The contrast ratio of two colours (WCAG 2.x: (L1 + 0.05) / (L2 + 0.05) of their relative luminances),
// from 1 (the same) to 21 (black on white).
double Ratio(const QColor& first, const QColor& second);

// What normal text needs to be read comfortably (WCAG 2.x, level AA).
constexpr double kReadable = 4.5;

// preferred where it reads well on background; otherwise black or white, whichever reads better.
QColor TextOn(const QColor& background, const QColor& preferred);

// True for a palette whose windows are darker than their text.
bool IsDark(const QPalette& palette);

}  // namespace contrast
