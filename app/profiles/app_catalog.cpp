#include "app/profiles/app_catalog.h"

#include "app/engine/session_controller.h"
#include "app/profiles/installed_app.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "core/app_policy.h"
#include "core/desktop_entry.h"
#include "core/desktop_entry_index.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

namespace {

// A TryExec program that is not installed means the application is gone.
bool tryExecFound(const QString &tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec))
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

// What the folders hold, as cheaply as it can be read: every folder and entry file with
// its modification time and size. Any installation, removal or edit changes it.
QByteArray folderStamp(const QStringList &dirs)
{
    QByteArray stamp;
    for (const QString &dir : dirs) {
        stamp += dir.toUtf8() + '\n';
        const QFileInfo top(dir);
        stamp += QByteArray::number(top.lastModified().toMSecsSinceEpoch()) + '\n';
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (!info.isDir() && !info.fileName().endsWith(QLatin1String(".desktop")))
                continue;
            stamp += info.filePath().toUtf8() + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' '
                     + QByteArray::number(info.size()) + '\n';
        }
    }
    return stamp;
}

} // namespace

AppCatalog::Options AppCatalog::currentOptions(QList<platform::RunningApp> running)
{
    return Options{desktopEntry::applicationDirs(),
                   Appearance::shared().language(),
                   qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                   SessionController::selfBundleID(),
                   qint32(QCoreApplication::applicationPid()),
                   std::move(running)};
}

QStringList AppCatalog::localeNames(AppLanguage language)
{
    const QString name = AppLayout::locale(language).name();
    return {name, name.section(u'_', 0, 0)};
}

QList<InstalledApp> AppCatalog::scan(const Options &options)
{
    // The picker runs on the main thread only, so one remembered scan needs no lock.
    struct Remembered {
        Options options;
        QByteArray stamp;
        QList<InstalledApp> apps;
    };
    static std::optional<Remembered> last;
    QByteArray stamp = folderStamp(options.applicationDirs);
    if (last && last->options == options && last->stamp == stamp)
        return last->apps;
    QList<InstalledApp> apps = scanUncached(options);
    last = Remembered{options, std::move(stamp), apps};
    return apps;
}

QList<InstalledApp> AppCatalog::scanUncached(const Options &options)
{
    const DesktopEntryIndex index = DesktopEntryIndex::scan(options.applicationDirs, localeNames(options.language));
    QList<InstalledApp> apps;
    apps.reserve(index.entries().size());
    for (const DesktopEntry &e : index.entries()) {
        if (e.noDisplay || !desktopEntry::isShownIn(e, options.currentDesktop) || !tryExecFound(e.tryExec))
            continue;
        if (e.id == options.selfBundleID || AppPolicy::systemExempt().contains(e.id))
            continue;
        apps.append({e.name, e.id, e.path, e.icon});
    }
    // Running applications last: an application with an entry keeps the entry's name and
    // icon, and one that has an entry it hides (NoDisplay, another desktop) stays hidden.
    QSet<QString> listed;
    for (const InstalledApp &app : apps)
        listed.insert(app.bundleID);
    for (const platform::RunningApp &r : options.running) {
        if (!r.isRegular() || !r.hasBundleID() || !r.path.isEmpty() || listed.contains(r.bundleID))
            continue;
        if ((options.selfPid > 0 && r.pid == options.selfPid) || r.bundleID == options.selfBundleID
            || AppPolicy::systemExempt().contains(r.bundleID) || index.byID(r.bundleID))
            continue;
        listed.insert(r.bundleID);
        apps.append({r.hasName() ? r.name : r.bundleID, r.bundleID, QString(), QString()});
    }
    QCollator collator(AppLayout::locale(options.language));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // Equal names keep a fixed order by ID, so the list does not shuffle between openings.
    std::sort(apps.begin(), apps.end(), [&collator](const InstalledApp &a, const InstalledApp &b) {
        const int byName = collator.compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.bundleID < b.bundleID;
    });
    return apps;
}
