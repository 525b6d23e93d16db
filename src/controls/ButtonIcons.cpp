#include "controls/ButtonIcons.h"

#include <QString>

namespace {

struct IconNames {
    const char* theme;     // freedesktop icon naming
    const char* fallback;  // file in resources/icons
};

IconNames Names(ButtonIcon icon) {
    switch (icon) {
        case ButtonIcon::Go:
            return {"media-playback-start", "go"};
        case ButtonIcon::Stop:
            return {"media-playback-stop", "stop"};
        case ButtonIcon::Clear:
            return {"edit-clear", "clear"};
        case ButtonIcon::ClearHistory:
            return {"edit-clear-history", "clear-history"};
        case ButtonIcon::SetTime:
            return {"preferences-system-time", "set-time"};
        case ButtonIcon::Copy:
            return {"edit-copy", "copy"};
        case ButtonIcon::Send:
            return {"mail-send", "send"};
        case ButtonIcon::Print:
            return {"document-print", "print"};
        case ButtonIcon::HelpTopics:
            return {"help-contents", "help"};
    }
    return {"", "go"};
}

}  // namespace

// Outside any namespace, as Q_INIT_RESOURCE declares the resource's global initialiser.
static void InitIconResources() {
    // The resources live in a static library; naming them keeps the linker from dropping them.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

QIcon FallbackButtonIcon(ButtonIcon icon) {
    InitIconResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(Names(icon).fallback)));
}

QIcon LoadButtonIcon(ButtonIcon icon) {
    return QIcon::fromTheme(QLatin1String(Names(icon).theme), FallbackButtonIcon(icon));
}
