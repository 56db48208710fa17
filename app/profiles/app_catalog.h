#pragma once

#include "app/profiles/installed_app.h"
#include "core/app_language.h"
#include "platform/running_app.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The applications the app picker offers, read afresh on every call from the desktop
// entries of the XDG application folders and the applications running now. Entries are
// parsed, never run.
class AppCatalog {
public:
    AppCatalog() = delete;

    struct Options {
        // In precedence order: a user's entry overrides the system's of the same ID.
        QStringList applicationDirs;
        // Names are taken in this language and sorted by its collation.
        AppLanguage language = AppLanguage::persian;
        // As XDG_CURRENT_DESKTOP gives it; decides OnlyShowIn and NotShowIn.
        QString currentDesktop;
        // The program itself is never offered.
        QString selfBundleID;
        qint32 selfPid = 0;
        // The applications running now, in the workspace's order. A regular one that no
        // entry covers (a self-built program, an AppImage) is offered by its window's name
        // and identity, with a neutral icon.
        QList<platform::RunningApp> running;

        bool operator==(const Options &) const = default;
    };

    // The options of this desktop: its application folders, the current language, and the
    // `running` applications its caller sees (the program's workspace gives them).
    static Options currentOptions(QList<platform::RunningApp> running = {});

    // Entries that are visible in menus (not NoDisplay or Hidden, meant for this desktop,
    // their TryExec program present) and the running applications no entry covers, without
    // the program itself and the desktop's own parts, one per ID, sorted by name. Missing or broken files only leave
    // things out. The last list is kept while no entry file or folder has changed (added, removed, touched), so showing
    // the picker again costs a walk of the folders, not a new parse.
    static QList<InstalledApp> scan(const Options &options);
    // The same, always reading every entry.
    static QList<InstalledApp> scanUncached(const Options &options);
    static QList<InstalledApp> scan() { return scan(currentOptions()); }

    // The locale names whose localized Name a language takes ("de_DE", "de").
    static QStringList localeNames(AppLanguage language);
};
