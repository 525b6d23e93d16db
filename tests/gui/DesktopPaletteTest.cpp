// The desktop's light or dark preference, read and followed through the appearance portal on a session
// bus of the test's own, where a stand-in serves the portal's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <atomic>

#include "GuiEnvironment.h"
#include "app/DesktopPalette.h"
#include "controls/Contrast.h"

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Answers Read of org.freedesktop.appearance color-scheme as the portal does: a variant in a variant.
class PortalSettings final : public QDBusVirtualObject {
public:
    std::atomic<uint> scheme{0};
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface || message.member() != QStringLiteral("Read")) {
            return false;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme.load())));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
};

TEST(DesktopPalette, AGtkThemeOverrideSaysLightOrDark) {
    using desktop::Scheme;
    const std::vector<std::pair<const char*, Scheme>> cases{
        {"", Scheme::Unknown},           {"Adwaita:dark", Scheme::Dark}, {"Adwaita:light", Scheme::Light},
        {"Adwaita-dark", Scheme::Dark},  {"Adwaita", Scheme::Light},     {"Arc-Dark", Scheme::Dark},
        {"Yaru-dark:dark", Scheme::Dark}};
    for (const auto& [theme, scheme] : cases) {
        EXPECT_EQ(desktop::SchemeOfGtkTheme(theme), scheme) << theme;
    }
}

TEST(DesktopPalette, APortalValueOneOrTwoVariantsDeepGivesTheScheme) {
    using desktop::Scheme;
    const auto wrap = [](const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); };
    EXPECT_EQ(desktop::SchemeOfPortalValue(QVariant(1u)), Scheme::Dark);
    EXPECT_EQ(desktop::SchemeOfPortalValue(wrap(2u)), Scheme::Light);
    EXPECT_EQ(desktop::SchemeOfPortalValue(wrap(wrap(1u))), Scheme::Dark);
    EXPECT_EQ(desktop::SchemeOfPortalValue(wrap(0u)), Scheme::Unknown);
    EXPECT_EQ(desktop::SchemeOfPortalValue(wrap(QStringLiteral("dark"))), Scheme::Unknown);
}

TEST(DesktopPalette, TheWindowFollowsThePortalsColourSchemeAsItChanges) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForReadyRead(5000)) << daemon.readAllStandardError().toStdString();
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Set before anything in this process first asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    qunsetenv("GTK_THEME");

    QDBusConnection portal = QDBusConnection::connectToBus(address, QStringLiteral("stand-in portal"));
    ASSERT_TRUE(portal.isConnected());
    PortalSettings settings;
    QThread answering;  // the window's thread waits on Read; the stand-in answers from its own
    settings.moveToThread(&answering);
    answering.start();
    ASSERT_TRUE(portal.registerVirtualObject(kPath, &settings));
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const auto announce = [&](const QString& key, uint value) {
        QDBusMessage changed =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << key
                << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        portal.send(changed);
    };
    const QPalette light = QApplication::palette();
    ASSERT_FALSE(contrast::IsDark(light));
    const auto dark = [] { return contrast::IsDark(QApplication::palette()); };
    {
        settings.scheme = 1;
        const CColourSchemeFollower follower;
        EXPECT_TRUE(dark()) << "a desktop that prefers dark at start";
        announce(QStringLiteral("color-scheme"), 2);
        EXPECT_TRUE(lp::test::WaitUntil([&] { return !dark(); }, std::chrono::seconds(5)));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
        announce(QStringLiteral("contrast"), 1);  // another setting of the group changes nothing
        announce(QStringLiteral("color-scheme"), 1);
        EXPECT_TRUE(lp::test::WaitUntil(dark, std::chrono::seconds(5)));
        EXPECT_EQ(follower.Applied(), desktop::Scheme::Dark);
    }
    {
        settings.scheme = 0;  // no preference: the light palette Qt chose stays
        QApplication::setPalette(light);
        const CColourSchemeFollower follower;
        EXPECT_FALSE(dark());
    }
    QApplication::setPalette(light);
    portal.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    portal.unregisterObject(kPath);
    answering.quit();
    answering.wait();
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace
