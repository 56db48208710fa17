#pragma once

#include "core/desktop_entry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The installed applications, one entry per ID (the first folder in precedence order wins,
// and a Hidden entry there hides the ID altogether).
class DesktopEntryIndex {
public:
    // Reads every folder, recursively. Missing or unreadable folders count as empty.
    static DesktopEntryIndex scan(const QStringList &applicationDirs,
                                  const QStringList &localeNames = desktopEntry::systemLocaleNames());

    // Adds an entry unless its ID is taken. `programPath` is the canonical path of the
    // program its Exec line starts (empty when unknown).
    void add(const DesktopEntry &entry, const QString &programPath = {});
    // Marks an ID as taken without an entry (a Hidden entry).
    void hide(const QString &id);

    const DesktopEntry *byID(const QString &id) const;
    // The first entry whose StartupWMClass equals `wmClass` exactly.
    const DesktopEntry *byStartupWMClass(const QString &wmClass) const;
    // The first entry whose ID equals `name` ignoring case (exact matches come first).
    const DesktopEntry *byIDIgnoringCase(const QString &name) const;
    // The first entry whose program is the canonical `programPath`.
    const DesktopEntry *byProgram(const QString &programPath) const;

    const QList<DesktopEntry> &entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<DesktopEntry> entries_;
    QHash<QString, qsizetype> byID_;
    QHash<QString, qsizetype> byLowerID_;
    QHash<QString, qsizetype> byWMClass_;
    QHash<QString, qsizetype> byProgram_;
    QHash<QString, bool> taken_;
};
