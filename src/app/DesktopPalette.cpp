#include "app/DesktopPalette.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QToolTip>

#include "controls/Contrast.h"

namespace {

// The portal answers at once or not at all; a start-up never waits on a missing one for long.
constexpr int kPortalTimeoutMs = 500;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

}  // namespace

namespace desktop {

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

Scheme SchemeOfPortalValue(const QVariant& value) {
    QVariant inner = value;
    // Read wraps the value in one more variant than SettingChanged does.
    for (int depth = 0; depth < 2 && inner.canConvert<QDBusVariant>(); ++depth) {
        inner = inner.value<QDBusVariant>().variant();
    }
    bool number = false;
    const uint scheme = inner.toUInt(&number);
    if (!number) {
        return Scheme::Unknown;
    }
    return scheme == 1 ? Scheme::Dark : scheme == 2 ? Scheme::Light : Scheme::Unknown;
}

Scheme PortalScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return Scheme::Unknown;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return Scheme::Unknown;
    }
    return SchemeOfPortalValue(reply.arguments().constFirst());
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

}  // namespace desktop

CColourSchemeFollower::CColourSchemeFollower(QObject* parent)
    : QObject(parent), m_chosen(QApplication::palette()) {
    using desktop::Scheme;
    // GTK_THEME overrides the desktop for this program alone, as it does for GTK's own.
    const Scheme forced = desktop::SchemeOfGtkTheme(qgetenv("GTK_THEME"));
    if (forced != Scheme::Unknown) {
        Apply(forced);
        return;
    }
    Apply(desktop::PortalScheme());
    QDBusConnection::sessionBus().connect(kPortalService, kPortalPath, kSettingsInterface,
                                          QStringLiteral("SettingChanged"), this,
                                          SLOT(OnSettingChanged(QString, QString, QDBusVariant)));
}

void CColourSchemeFollower::OnSettingChanged(const QString& group, const QString& key,
                                             const QDBusVariant& value) {
    if (group == kAppearance && key == kColorScheme) {
        Apply(desktop::SchemeOfPortalValue(value.variant()));
    }
}

void CColourSchemeFollower::Apply(desktop::Scheme scheme) {
    const bool dark = scheme == desktop::Scheme::Dark && !contrast::IsDark(m_chosen);
    const QPalette palette = dark ? desktop::DarkPalette() : m_chosen;
    if (scheme != m_scheme && (dark || m_scheme == desktop::Scheme::Dark)) {
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
    }
    m_scheme = scheme;
}
