#pragma once

#include <QList>
#include <QRect>
#include <optional>

class QWidget;
class SettingsStore;

// Where the main window was when it closed: its normal (not maximised) place and size, and whether it was
// maximised. Kept in the profile beside the options bar's sizes.
struct WindowPlacement {
    QRect normal;
    bool maximised = false;
};

namespace placement {

extern const QString kSection;

// Nothing when no size is stored or it is unusable; a missing position leaves the normal rectangle's
// top-left at (0, 0) with `positioned` false.
struct Stored {
    WindowPlacement placement;
    bool positioned = false;
};
std::optional<Stored> Load(const SettingsStore& profile);
// withPosition false keeps the stored position (a platform that tells no window where it is).
void Save(SettingsStore& profile, const WindowPlacement& placement, bool withPosition);

// The rectangle on the screen it overlaps most (the first when it overlaps none), no larger than that
// screen's free area and moved wholly onto it, so a window stored on a screen that is gone comes back.
QRect FitOnScreens(const QRect& wanted, const QList<QRect>& screens);

// Applies what was stored to a window not yet shown; the window keeps its size when nothing is.
void Restore(QWidget& window, const SettingsStore& profile);
void Store(const QWidget& window, SettingsStore& profile);

}  // namespace placement
