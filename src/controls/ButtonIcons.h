#pragma once

#include <QIcon>

// Pictures of the page buttons and the toolbar commands: the desktop's icon theme where it has one, the
// program's own drawings otherwise (scalable, so they stay sharp at any scale).
enum class ButtonIcon { Go, Stop, Clear, ClearHistory, SetTime, Copy, Send, Print, HelpTopics };

QIcon LoadButtonIcon(ButtonIcon icon);
// The program's own drawing alone, whatever the theme offers.
QIcon FallbackButtonIcon(ButtonIcon icon);
