#pragma once

#include <QByteArray>
#include <QPalette>

// Follows the desktop's light or dark preference. A platform theme that brings its own palette (Plasma,
// qt6ct) is followed by Qt itself; where Qt's theme gives only its light default (GNOME, Xfce), the
// preference is read where those desktops publish it.
namespace desktop {

enum class Scheme { Unknown, Light, Dark };

// GTK's theme override, as in GTK_THEME=Adwaita:dark.
Scheme SchemeOfGtkTheme(const QByteArray& theme);
// The appearance portal's "color-scheme" (1 prefers dark, 2 prefers light), when a session bus has one.
Scheme PortalScheme();

// A dark palette for the Fusion style, with the same roles as its light one.
QPalette DarkPalette();

// Puts the dark palette in place when the desktop prefers dark and the palette Qt chose is light.
void FollowColourScheme();

}  // namespace desktop
