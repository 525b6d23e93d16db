#include "app/SettingsNotes.h"

#include <QStringList>

#include "settings/SettingsStore.h"

namespace {

QString DamageNote(const SettingsStore& store) {
    if (!store.NotAFile().isEmpty()) {
        return QStringLiteral(
                   "The settings file is not a regular file but %1:\n%2\n\nLinkprober runs with its default "
                   "settings and saves nothing there.")
            .arg(store.NotAFile(), store.FilePath());
    }
    const std::optional<SettingsStore::Damage>& damage = store.DamageFound();
    if (!damage) {
        return QString();
    }
    if (damage->keptAs.isEmpty()) {
        return QStringLiteral(
                   "The settings file is damaged:\n%1\n\nLinkprober uses the settings it could read "
                   "and leaves the file as it is.")
            .arg(store.FilePath());
    }
    QString note =
        QStringLiteral(
            "The settings file was damaged:\n%1\n\nLinkprober uses the settings it could read. The "
            "original file is kept as:\n%2")
            .arg(store.FilePath(), damage->keptAs);
    if (!damage->replacedLink.isEmpty()) {
        note += QStringLiteral("\n\nThe settings file was a link to:\n%1\nwhich is left as it was.")
                    .arg(damage->replacedLink);
    }
    return note;
}

QString SaveNote(const SettingsStore& store) {
    if (store.SaveProblem().isEmpty()) {
        return QString();
    }
    return QStringLiteral("Linkprober could not save its settings in %1: %2.")
        .arg(store.FilePath(), store.SaveProblem());
}

QString Join(const QString& first, const QString& second) {
    QStringList notes{first, second};
    notes.removeAll(QString());
    return notes.join(QStringLiteral("\n\n"));
}

}  // namespace

QString SettingsDamageNote(const AppSettings& settings) {
    return Join(DamageNote(settings.settings), DamageNote(settings.profile));
}

QString SettingsSaveNote(const AppSettings& settings) {
    return Join(SaveNote(settings.settings), SaveNote(settings.profile));
}
