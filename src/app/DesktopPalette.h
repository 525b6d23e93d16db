#pragma once

#include <QByteArray>
#include <QObject>
#include <QPalette>

class QDBusVariant;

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

// The scheme in a value of the portal's "color-scheme" (one or two variants deep).
Scheme SchemeOfPortalValue(const QVariant& value);

}  // namespace desktop

// Puts the dark palette in place while the desktop prefers dark and the palette Qt chose is light, and
// the chosen one back when the desktop turns light again (the portal tells of each change).
class CColourSchemeFollower final : public QObject {
    Q_OBJECT
public:
    explicit CColourSchemeFollower(QObject* parent = nullptr);
    desktop::Scheme Applied() const { return m_scheme; }

private slots:
    void OnSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void Apply(desktop::Scheme scheme);

    QPalette m_chosen;
    desktop::Scheme m_scheme = desktop::Scheme::Unknown;
};
