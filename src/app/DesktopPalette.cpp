#include "app/DesktopPalette.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QToolTip>

#include "controls/Contrast.h"

namespace desktop {
namespace {

// The portal answers at once or not at all; a start-up never waits on a missing one for long.
constexpr int kPortalTimeoutMs = 500;

}  // namespace

Scheme SchemeOfGtkTheme(const QByteArray& theme) {
    if (theme.isEmpty()) {
        return Scheme::Unknown;
    }
    // "Name:variant"; without a variant, a name such as "Adwaita-dark" says it.
    const QByteArray lower = theme.toLower();
    const qsizetype colon = lower.indexOf(':');
    if (colon >= 0) {
        return lower.mid(colon + 1) == "dark" ? Scheme::Dark : Scheme::Light;
    }
    return lower.endsWith("-dark") ? Scheme::Dark : Scheme::Light;
}

Scheme PortalScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return Scheme::Unknown;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (!reply.isValid()) {
        return Scheme::Unknown;
    }
    // Read wraps the value in one more variant.
    QVariant value = reply.value().variant();
    if (value.canConvert<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    switch (value.toUInt()) {
        case 1:
            return Scheme::Dark;
        case 2:
            return Scheme::Light;
        default:
            return Scheme::Unknown;
    }
}

QPalette DarkPalette() {
    const QColor window(48, 48, 50);
    const QColor text(232, 232, 232);
    const QColor disabledText(128, 128, 128);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(32, 32, 34));
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    palette.setColor(QPalette::ToolTipBase, QColor(62, 62, 66));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(56, 56, 58));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 96, 96));
    palette.setColor(QPalette::Light, QColor(88, 88, 90));
    palette.setColor(QPalette::Midlight, QColor(72, 72, 74));
    palette.setColor(QPalette::Mid, QColor(40, 40, 42));
    palette.setColor(QPalette::Dark, QColor(24, 24, 26));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(42, 110, 190));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(110, 170, 255));
    palette.setColor(QPalette::LinkVisited, QColor(190, 140, 255));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 72));
    return palette;
}

void FollowColourScheme() {
    Scheme scheme = SchemeOfGtkTheme(qgetenv("GTK_THEME"));
    if (scheme == Scheme::Unknown) {
        scheme = PortalScheme();
    }
    if (scheme == Scheme::Dark && !contrast::IsDark(QApplication::palette())) {
        const QPalette dark = DarkPalette();
        QApplication::setPalette(dark);
        QToolTip::setPalette(dark);
    }
}

}  // namespace desktop
