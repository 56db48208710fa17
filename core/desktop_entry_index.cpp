/*
 * Builds an in-memory index of desktop entries and answers lookups from it. scan walks the folders
 * in the order given and passes each parsed file to add or its ID to hide. The entries sit in one
 * list, and four hashes map an ID, a lower-case ID, a window class or a program path to a position
 * in that list. The taken IDs decide precedence: whatever claims an ID first keeps it. Lookups
 * return pointers into the list, so a later add may invalidate them.
 */
#include "core/desktop_entry_index.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The canonical path of the program an Exec line starts, or empty.
QString programPathOf(const DesktopEntry &e)
{
    const QStringList args = desktopEntry::execArguments(e.exec);
    if (args.isEmpty())
        return {};
    QString program = args.first();
    if (desktopEntry::isLauncherProgram(program))
        return {};
    // A bare program name is searched for in PATH; one that is not found ends as an empty path.
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return {};
    // "/usr/bin/python3" may be a link to "python3.11": judge the program that really runs.
    const QString canonical = QFileInfo(program).canonicalFilePath();
    // The canonical path is empty for a missing file or a dangling link, and add then leaves the
    // program out of its hash.
    return desktopEntry::isLauncherProgram(canonical) ? QString() : canonical;
}

} // namespace

DesktopEntryIndex DesktopEntryIndex::scan(const QStringList &applicationDirs, const QStringList &localeNames)
{
    DesktopEntryIndex index;
    for (const QString &dir : applicationDirs) {
        QStringList files;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files.append(it.next());
        files.sort(); // listing order is arbitrary; keep the index the same from run to run
        for (const QString &file : files) {
            const QString id = desktopEntry::idForPath(dir, file);
            // Two files in one folder can share an ID, as "a-b.desktop" and "a/b.desktop" do; the
            // first in sorted order is used.
            if (id.isEmpty() || index.taken_.contains(id))
                continue;
            QFile f(file);
            // A file that cannot be opened or exceeds 1 MiB does not take its ID, so a later
            // folder may still supply it.
            if (!f.open(QIODevice::ReadOnly) || f.size() > 1 << 20)
                continue;
            const std::optional<DesktopEntry> entry =
                desktopEntry::parse(QString::fromUtf8(f.readAll()), id, file, localeNames);
            if (entry)
                index.add(*entry, programPathOf(*entry));
            else
                index.hide(id); // hidden or not an application: lower folders don't bring it back
        }
    }
    return index;
}

void DesktopEntryIndex::add(const DesktopEntry &entry, const QString &programPath)
{
    if (entry.id.isEmpty() || taken_.contains(entry.id))
        return;
    taken_.insert(entry.id, true);
    // Taken before the append, so it is the new entry's own position.
    const qsizetype i = entries_.size();
    entries_.append(entry);
    byID_.insert(entry.id, i);
    if (!byLowerID_.contains(entry.id.toLower()))
        byLowerID_.insert(entry.id.toLower(), i);
    if (!entry.startupWMClass.isEmpty() && !byWMClass_.contains(entry.startupWMClass))
        byWMClass_.insert(entry.startupWMClass, i);
    // QHash::insert would replace an existing position; the check keeps the first entry for a
    // program.
    if (!programPath.isEmpty() && !byProgram_.contains(programPath))
        byProgram_.insert(programPath, i);
}

// Only the key counts, since scan and add ask contains. Hiding an ID that was already added does
// not remove its entry.
void DesktopEntryIndex::hide(const QString &id)
{
    if (!id.isEmpty())
        taken_.insert(id, false);
}

const DesktopEntry *DesktopEntryIndex::byID(const QString &id) const
{
    const auto it = byID_.constFind(id);
    return it == byID_.constEnd() ? nullptr : &entries_[*it];
}

const DesktopEntry *DesktopEntryIndex::byStartupWMClass(const QString &wmClass) const
{
    const auto it = byWMClass_.constFind(wmClass);
    return it == byWMClass_.constEnd() ? nullptr : &entries_[*it];
}

const DesktopEntry *DesktopEntryIndex::byIDIgnoringCase(const QString &name) const
{
    // With "Foo" and then "foo" added, the lower-case hash knows only "Foo"; this exact lookup is
    // what lets "foo" find its own entry.
    if (const DesktopEntry *exact = byID(name))
        return exact;
    const auto it = byLowerID_.constFind(name.toLower());
    return it == byLowerID_.constEnd() ? nullptr : &entries_[*it];
}

const DesktopEntry *DesktopEntryIndex::byProgram(const QString &programPath) const
{
    const auto it = byProgram_.constFind(programPath);
    return it == byProgram_.constEnd() ? nullptr : &entries_[*it];
}
