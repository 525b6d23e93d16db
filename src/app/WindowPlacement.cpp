#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "settings/SettingsStore.h"

namespace placement {

const QString kSection = QStringLiteral("AppBar\\Window");

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximised = QStringLiteral("Maximized");
constexpr int kSmallest = 100;

// Wayland tells a window neither where it is nor lets it choose: only sizes mean something there.
bool PlatformPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

long long Area(const QRect& rect) {
    return rect.isEmpty() ? 0 : static_cast<long long>(rect.width()) * rect.height();
}

}  // namespace

std::optional<Stored> Load(const SettingsStore& profile) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (!profile.ReadNumber(kSection, kWidth, width) || !profile.ReadNumber(kSection, kHeight, height) ||
        width < kSmallest || height < kSmallest) {
        return std::nullopt;
    }
    Stored stored;
    std::int32_t left = 0;
    std::int32_t top = 0;
    stored.positioned = profile.ReadNumber(kSection, kLeft, left) && profile.ReadNumber(kSection, kTop, top);
    stored.placement.normal =
        stored.positioned ? QRect(left, top, width, height) : QRect(0, 0, width, height);
    std::int32_t maximised = 0;
    profile.ReadNumber(kSection, kMaximised, maximised);
    stored.placement.maximised = maximised != 0;
    return stored;
}

void Save(SettingsStore& profile, const WindowPlacement& placement, bool withPosition) {
    if (withPosition) {
        profile.WriteNumber(kSection, kLeft, placement.normal.left());
        profile.WriteNumber(kSection, kTop, placement.normal.top());
    }
    profile.WriteNumber(kSection, kWidth, placement.normal.width());
    profile.WriteNumber(kSection, kHeight, placement.normal.height());
    profile.WriteNumber(kSection, kMaximised, placement.maximised ? 1 : 0);
}

QRect FitOnScreens(const QRect& wanted, const QList<QRect>& screens) {
    if (screens.isEmpty()) {
        return wanted;
    }
    const auto most = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return Area(a.intersected(wanted)) < Area(b.intersected(wanted));
    });
    const QRect screen = Area(most->intersected(wanted)) > 0 ? *most : screens.front();
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(screen.size()));
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.bottom() + 1 - fitted.height()));
    return fitted;
}

void Restore(QWidget& window, const SettingsStore& profile) {
    const std::optional<Stored> stored = Load(profile);
    if (!stored) {
        return;
    }
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    if (stored->positioned && PlatformPlacesWindows()) {
        window.setGeometry(FitOnScreens(stored->placement.normal, screens));
    } else {
        window.resize(FitOnScreens(stored->placement.normal, screens).size());
    }
    if (stored->placement.maximised) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

void Store(const QWidget& window, SettingsStore& profile) {
    const bool maximised = window.isMaximized() || window.isFullScreen();
    // The normal geometry is the place the window goes back to; while it is maximised only that is kept.
    const QRect normal = maximised ? window.normalGeometry() : window.geometry();
    if (normal.width() < kSmallest || normal.height() < kSmallest) {
        Save(profile, {window.geometry(), maximised}, PlatformPlacesWindows());
        return;
    }
    Save(profile, {normal, maximised}, PlatformPlacesWindows());
}

}  // namespace placement
